#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/colour.h"
#include "core/handles.h"
#include "core/text_grid.h"

namespace yunfan::platform {

// A font as the platform is asked for it.
struct FontSpec {
  std::string face;  // UTF-8; the platform's nearest font when it has none of that name
  // Pixels, as a Win32 LOGFONT height: positive asks for the cell height
  // (ascent + descent), negative for the em (character) height; 0 leaves the
  // size to the platform.
  int32_t height = 0;
  int32_t weight = 400;  // 100 to 900; 700 is bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// Largest cell RenderText accepts: a side and the whole area.
inline constexpr int32_t kMaxTextCellSide = 4096;
inline constexpr int64_t kMaxTextCellArea = 16'000'000;

// The width of a text's cell at cell height `height`: half a square per
// ASCII character and a whole one for any other (its length in the two-byte
// Chinese code page, times the height, halved). DrawTextOnWindow refreshes
// this much.
int32_t TextCellWidth(std::string_view utf8, int32_t height);

// Whether RenderText takes a cell of this size; records the reason when not.
bool IsRenderableCell(int32_t cellWidth, int32_t cellHeight);

// `utf8` drawn in `font` with its cell's top-left corner at (0, 0) of a
// cellWidth x cellHeight grid, one bit a pixel with no smoothing: a cell is
// lit where a glyph (or an underline or strike-out line) covers it. What
// falls outside the cell is cut off. std::nullopt, with the reason recorded,
// for a negative or oversized cell or a font that cannot be made.
std::optional<TextGrid> RenderText(std::string_view utf8, const FontSpec& font, int32_t cellWidth,
                                   int32_t cellHeight);

// Draws the glyphs of `utf8` in `colour` onto what `window` shows, the cell's
// top-left corner at client point (x, y) (screen point for no window),
// leaving the background as it was. With `refresh` the text's cell
// (TextCellWidth wide, the font's height high) is first marked for the window's own
// repainting, so the text lasts only until the window next paints. Nothing
// is drawn into any image of ours. False, with the reason recorded, when the
// window or the font could not be used.
bool DrawTextOnWindow(WindowHandle window, int32_t x, int32_t y, std::string_view utf8,
                      const FontSpec& font, ColourRef colour, bool refresh);

// Whether the system has a font of this face name, so that text is drawn in
// it and not in the nearest face the system picks instead (a face the
// platform draws another for on purpose, as the Song faces on X11, counts).
// The empty name, the system's default, is always there.
bool HasFontFace(std::string_view face);

// The screen's vertical resolution in dots per inch.
int32_t ScreenDpiY();

}  // namespace yunfan::platform

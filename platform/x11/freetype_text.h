#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_grid.h"
#include "platform/text.h"

namespace yunfan::platform::x11 {

// How far a text reaches: its pen advance and the font's cell height (ascent
// plus descent), in pixels.
struct TextExtent {
  int32_t advance = 0;
  int32_t cellHeight = 0;
};

// Draws `utf8` in `font` into `grid` (when not null), the cell's top-left
// corner at (0, 0), one bit a pixel; what falls outside is cut off. The font
// is the nearest fontconfig has (Chinese preferred), sized and styled by
// FreeType as GDI would. std::nullopt, with the reason recorded, when no font
// could be loaded.
std::optional<TextExtent> RasteriseText(std::string_view utf8, const FontSpec& font,
                                        TextGrid* grid);

// Whether fontconfig has a font of this family (the Song faces count when
// the Ming face drawn for them is there).
bool HasFontFamily(const std::string& family);

}  // namespace yunfan::platform::x11

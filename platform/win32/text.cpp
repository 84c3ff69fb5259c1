// Text through GDI: the font made as the style asks, unsmoothed, drawn by
// TextOutW into a DIB section (RenderText) or onto a window's DC.
#include "platform/text.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/failure.h"
#include "core/notices.h"
#include "platform/win32/bgra_canvas.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/handle_casts.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_text.h"

namespace yunfan::platform {
namespace {

using win32::AsHwnd;
using win32::Failed;
using win32::Narrow;
using win32::Widen;

using win32::DcLease;
using win32::OwnedFont;
using win32::Selection;

// Transparent background and a text colour while it lives; both put back.
class TextInk {
 public:
  TextInk(HDC dc, ColourRef colour)
      : dc_(dc), mode_(SetBkMode(dc, TRANSPARENT)), colour_(SetTextColor(dc, colour.value)) {}
  ~TextInk() {
    if (colour_ != CLR_INVALID) SetTextColor(dc_, colour_);
    if (mode_ != 0) SetBkMode(dc_, mode_);
  }
  TextInk(const TextInk&) = delete;
  TextInk& operator=(const TextInk&) = delete;

 private:
  HDC dc_;
  int mode_;
  COLORREF colour_;
};

OwnedFont MakeFont(const FontSpec& font) {
  const std::wstring face = Widen(font.face);
  // Faces are at most 31 characters; a longer name is cut as LOGFONT would.
  const std::wstring name = face.substr(0, LF_FACESIZE - 1);
  OwnedFont made(CreateFontW(font.height, 0, 0, 0, font.weight, font.italic, font.underline,
                             font.strikeOut, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH,
                             name.c_str()));
  if (!made) Failed("CreateFontW");
  return made;
}

// Says once when the system draws a face other than the one asked for: GDI
// quietly substitutes a face it does not have. A face the system lists
// under a substitute's name (as Wine lists the Song faces) is had.
void NoticeSubstitutedFace(HDC dc, std::string_view asked) {
  if (asked.empty()) return;
  wchar_t used[LF_FACESIZE] = {};
  if (GetTextFaceW(dc, LF_FACESIZE, used) == 0) return;
  const std::wstring wanted = Widen(asked).substr(0, LF_FACESIZE - 1);
  if (_wcsicmp(used, wanted.c_str()) == 0 || HasFontFace(asked)) return;
  Notice("font \"" + std::string(asked) + "\" is not installed; text is drawn in \"" +
         Narrow(used) + "\"");
}

bool DrawGlyphs(HDC dc, int32_t x, int32_t y, std::string_view utf8, const FontSpec& asked,
                HFONT font, ColourRef colour) {
  const std::wstring text = Widen(utf8);
  const Selection selected(dc, font);
  if (!selected.ok()) return Failed("SelectObject");
  NoticeSubstitutedFace(dc, asked.face);
  const TextInk ink(dc, colour);
  if (text.empty()) return true;
  return TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size())) != FALSE ||
         Failed("TextOutW");
}

}  // namespace

std::optional<TextGrid> RenderText(std::string_view utf8, const FontSpec& font, int32_t cellWidth,
                                   int32_t cellHeight) {
  if (!IsRenderableCell(cellWidth, cellHeight)) return std::nullopt;
  TextGrid grid = TextGrid::Blank(cellWidth, cellHeight);
  const OwnedFont made = MakeFont(font);
  if (!made) return std::nullopt;
  if (grid.empty()) return grid;

  win32::BgraCanvas cell(cellWidth, cellHeight);
  if (!cell.ok()) {
    Failed("CreateDIBSection");
    return std::nullopt;
  }
  cell.Clear();
  if (!DrawGlyphs(cell.dc(), 0, 0, utf8, font, made.get(), ColourRef(0xFFFFFF)))
    return std::nullopt;
  // White glyphs on black, rows top-down and contiguous.
  const BgraView pixels = cell.View();
  for (std::size_t i = 0; i < grid.lit.size(); ++i) {
    const uint8_t* pixel = pixels.first + 4 * i;
    grid.lit[i] = (pixel[0] | pixel[1] | pixel[2]) != 0;
  }
  return grid;
}

namespace {

// Marks the text's cell for repainting by the window (on the screen, by
// every top-level window under it: what InvalidateRect of no window means on
// Windows, spelt out so that Wine does it too).
void MarkCellForRepaint(HWND hwnd, bool screen, int32_t x, int32_t y, std::string_view utf8,
                        const FontSpec& font) {
  const int32_t height = font.height < 0 ? -font.height : font.height;
  const auto edge = [](int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  };
  const RECT cell{x, y, edge(int64_t{x} + TextCellWidth(utf8, height)), edge(int64_t{y} + height)};
  const UINT which = RDW_INVALIDATE | (screen ? RDW_ALLCHILDREN : 0);
  if (RedrawWindow(hwnd, &cell, nullptr, which) == FALSE) Failed("RedrawWindow");
}

}  // namespace

bool DrawTextOnWindow(WindowHandle window, int32_t x, int32_t y, std::string_view utf8,
                      const FontSpec& font, ColourRef colour, bool refresh) {
  const HWND hwnd = AsHwnd(window);
  if (window && IsWindow(hwnd) == FALSE) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return Failed("GetDC");
  }
  {
    const DcLease dc(hwnd);
    if (dc.get() == nullptr) return Failed("GetDC");
    const OwnedFont made = MakeFont(font);
    if (!made || !DrawGlyphs(dc.get(), x, y, utf8, font, made.get(), colour)) return false;
    GdiFlush();
    // Reading a pixel back waits until the drawing has reached the screen,
    // where a flush only hands it on (under Wine, to the X server's queue).
    GetPixel(dc.get(), x, y);
  }
  // The cell is marked once the glyphs are on the screen: the window that
  // repaints it may belong to another process and repaint at once, and a
  // repaint before the glyphs arrived would leave them there for good.
  if (refresh) MarkCellForRepaint(hwnd, !window, x, y, utf8, font);
  return true;
}

bool HasFontFace(std::string_view face) {
  if (face.empty()) return true;
  const std::wstring wide = Widen(face);
  if (wide.size() >= LF_FACESIZE) return false;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  std::copy(wide.begin(), wide.end(), wanted.lfFaceName);
  const DcLease screen;
  if (screen.get() == nullptr) return Failed("GetDC");
  bool found = false;
  EnumFontFamiliesExW(
      screen.get(), &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM flag) -> int {
        *reinterpret_cast<bool*>(flag) = true;
        return 0;  // one is enough
      },
      reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

int32_t ScreenDpiY() {
  const DcLease screen;
  if (screen.get() == nullptr) {
    Failed("GetDC");
    return 96;
  }
  return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

}  // namespace yunfan::platform

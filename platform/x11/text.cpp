// Text rendered by FreeType (x11/freetype_text) and drawn onto windows as
// runs of pixels, so what a window shows is exactly what RenderText gives.
#include "platform/text.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/failure.h"
#include "platform/x11/display.h"
#include "platform/x11/freetype_text.h"

namespace yunfan::platform {
namespace {

using x11::Connection;
using x11::ErrorTrap;

constexpr int32_t kDefaultDpi = 96;

struct XrmDatabaseDeleter {
  void operator()(XrmDatabase database) const { XrmDestroyDatabase(database); }
};
using XrmDatabasePtr = std::unique_ptr<std::remove_pointer_t<XrmDatabase>, XrmDatabaseDeleter>;

// A colour's pixel value in a TrueColor visual.
unsigned long PixelOf(const Visual& visual, ColourRef colour) {
  const auto place = [](uint8_t channel, unsigned long mask) -> unsigned long {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long maximum = mask >> shift;
    return (channel * maximum / 255) << shift;
  };
  return place(colour.red(), visual.red_mask) | place(colour.green(), visual.green_mask) |
         place(colour.blue(), visual.blue_mask);
}

// Each run of lit cells of a row as one rectangle, placed at (x, y).
std::vector<XRectangle> LitRuns(const TextGrid& grid, int32_t x, int32_t y) {
  std::vector<XRectangle> runs;
  for (int32_t row = 0; row < grid.height; ++row) {
    for (int32_t column = 0; column < grid.width;) {
      if (!grid.at(column, row)) {
        ++column;
        continue;
      }
      const int32_t start = column;
      while (column < grid.width && grid.at(column, row)) ++column;
      const int64_t left = int64_t{x} + start, top = int64_t{y} + row;
      // Protocol coordinates are 16 bits: what lies beyond is off any screen.
      if (left < INT16_MIN || left > INT16_MAX || top < INT16_MIN || top > INT16_MAX) continue;
      runs.push_back({static_cast<short>(left), static_cast<short>(top),
                      static_cast<unsigned short>(column - start), 1});
    }
  }
  return runs;
}

// Has the window repaint the rectangle, as the server's own exposure would.
void SendExpose(Display* display, Window window, int32_t x, int32_t y, int32_t width,
                int32_t height) {
  XEvent event{};
  event.xexpose.type = Expose;
  event.xexpose.display = display;
  event.xexpose.window = window;
  event.xexpose.x = x;
  event.xexpose.y = y;
  event.xexpose.width = width;
  event.xexpose.height = height;
  event.xexpose.count = 0;
  XSendEvent(display, window, False, ExposureMask, &event);
}

// Everything under a screen rectangle repaints: a window without background
// is shown over it and taken away again, which exposes what it covered.
void ExposeScreenArea(Display* display, int32_t x, int32_t y, int32_t width, int32_t height) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixmap = None;
  const Window cover =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixmap, &attributes);
  XMapWindow(display, cover);
  XUnmapWindow(display, cover);
  XDestroyWindow(display, cover);
}

}  // namespace

std::optional<TextGrid> RenderText(std::string_view utf8, const FontSpec& font, int32_t cellWidth,
                                   int32_t cellHeight) {
  if (!IsRenderableCell(cellWidth, cellHeight)) return std::nullopt;
  TextGrid grid = TextGrid::Blank(cellWidth, cellHeight);
  if (!x11::RasteriseText(utf8, font, &grid)) return std::nullopt;
  return grid;
}

bool DrawTextOnWindow(WindowHandle window, int32_t x, int32_t y, std::string_view utf8,
                      const FontSpec& font, ColourRef colour, bool refresh) {
  Display* display = Connection();
  if (display == nullptr) return false;
  const auto extent = x11::RasteriseText(utf8, font, nullptr);
  if (!extent) return false;
  // Room past the advance for what an italic leans out.
  const auto width = static_cast<int32_t>(
      std::min<int64_t>(int64_t{extent->advance} + extent->cellHeight, kMaxTextCellSide));
  const int32_t height = std::min<int32_t>(extent->cellHeight, kMaxTextCellSide);
  auto grid = RenderText(utf8, font, width, std::min<int32_t>(height, kMaxTextCellArea / width));
  if (!grid) return false;

  const Window target = window ? static_cast<Window>(window.value()) : DefaultRootWindow(display);
  ErrorTrap trap(display);
  XWindowAttributes attributes{};
  if (trap.refused(XGetWindowAttributes(display, target, &attributes), "XGetWindowAttributes"))
    return false;
  if (refresh) {
    const int32_t cellHeight = font.height == 0 ? extent->cellHeight : std::abs(font.height);
    const int32_t cellWidth = TextCellWidth(utf8, cellHeight);
    if (cellWidth > 0 && cellHeight > 0) {
      if (window)
        SendExpose(display, target, x, y, cellWidth, cellHeight);
      else
        ExposeScreenArea(display, x, y, cellWidth, cellHeight);
    }
  }
  XGCValues values{};
  values.foreground = PixelOf(*attributes.visual, colour);
  // On the root the text goes over the windows, as on the Win32 screen.
  values.subwindow_mode = window ? ClipByChildren : IncludeInferiors;
  x11::GcPtr gc(XCreateGC(display, target, GCForeground | GCSubwindowMode, &values),
                x11::GcDeleter{display});
  const std::vector<XRectangle> runs = LitRuns(*grid, x, y);
  if (!runs.empty())
    XFillRectangles(display, target, gc.get(), const_cast<XRectangle*>(runs.data()),
                    static_cast<int>(runs.size()));
  gc.reset();
  // Sent with the exposure, so the drawing reaches the server before the
  // window can answer it.
  XFlush(display);
  return !trap.failed("XFillRectangles");
}

bool HasFontFace(std::string_view face) {
  return face.empty() || x11::HasFontFamily(std::string(face));
}

int32_t ScreenDpiY() {
  Display* display = Connection();
  if (display == nullptr) return kDefaultDpi;
  const char* resources = XResourceManagerString(display);
  if (resources == nullptr) return kDefaultDpi;
  XrmInitialize();
  XrmDatabasePtr database(XrmGetStringDatabase(resources));
  char* type = nullptr;
  XrmValue value{};
  if (!database || !XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &type, &value) ||
      value.addr == nullptr)
    return kDefaultDpi;
  const double dpi = std::strtod(value.addr, nullptr);
  return dpi >= 1 && dpi < 10000 ? static_cast<int32_t>(std::lround(dpi)) : kDefaultDpi;
}

}  // namespace yunfan::platform

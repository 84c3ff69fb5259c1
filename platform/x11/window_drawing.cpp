// Drawing on a window: the pixels go to the server as an image in the
// screen's own format and are put at the window's origin.
#include "platform/window_drawing.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

#include "core/failure.h"
#include "platform/x11/display.h"

namespace yunfan::platform {
namespace {

// An XImage over our own buffer: destroying it must not free the buffer.
struct BorrowedImageDeleter {
  void operator()(XImage* image) const {
    image->data = nullptr;
    XDestroyImage(image);
  }
};

unsigned long PixelOf(const XImage& image, const uint8_t* bgr) {
  const auto scale = [](uint8_t value, unsigned long mask) -> unsigned long {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long maximum = mask >> shift;
    return ((value * maximum + 127) / 255) << shift;
  };
  return scale(bgr[2], image.red_mask) | scale(bgr[1], image.green_mask) |
         scale(bgr[0], image.blue_mask);
}

}  // namespace

bool DrawOnWindow(WindowHandle window, const Bgr24Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rows.size() < image.stride() * static_cast<std::size_t>(image.height)) {
    RecordFailure("DrawOnWindow", "the rows do not fill the image");
    return false;
  }
  Display* display = x11::Connection();
  if (display == nullptr) return false;
  const int screen = DefaultScreen(display);
  const Window target = window ? static_cast<Window>(window.value()) : DefaultRootWindow(display);

  std::vector<char> buffer;
  std::unique_ptr<XImage, BorrowedImageDeleter> put(
      XCreateImage(display, DefaultVisual(display, screen),
                   static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), 32, 0));
  if (!put) {
    RecordFailure("XCreateImage", "no image of the screen's format");
    return false;
  }
  buffer.resize(static_cast<std::size_t>(put->bytes_per_line) *
                static_cast<std::size_t>(image.height));
  put->data = buffer.data();
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row =
        image.rows.data() + image.stride() * static_cast<std::size_t>(image.height - 1 - y);
    for (int32_t x = 0; x < image.width; ++x)
      XPutPixel(put.get(), x, y, PixelOf(*put, row + x * 3));
  }

  x11::ErrorTrap trap(display);
  x11::GcPtr gc(XCreateGC(display, target, 0, nullptr), x11::GcDeleter{display});
  if (trap.failed("XCreateGC")) return false;
  XPutImage(display, target, gc.get(), put.get(), 0, 0, 0, 0, static_cast<unsigned>(image.width),
            static_cast<unsigned>(image.height));
  return !trap.failed("XPutImage");
}

}  // namespace yunfan::platform

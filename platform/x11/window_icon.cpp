// A window's icon from its _NET_WM_ICON property, the X11 counterpart of an
// icon handle: the window stands for its icon.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "core/failure.h"
#include "platform/argb_icons.h"
#include "platform/icon.h"
#include "platform/x11/display.h"

namespace yunfan::platform {
namespace {

// The most of the property that is read: a 512 x 512 icon and smaller ones.
constexpr long kMaxIconWords = 2 * 512 * 512;

// The property's words. Xlib hands format-32 data over as longs, whatever
// their size; only the low 32 bits carry a value.
std::optional<std::vector<uint32_t>> ReadIconWords(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  x11::ErrorTrap trap(display);
  const int status = XGetWindowProperty(display, window, property, 0, kMaxIconWords, False,
                                        XA_CARDINAL, &type, &format, &count, &after, &data);
  const std::unique_ptr<unsigned char, x11::XFreeDeleter> owned(data);
  if (trap.failedBeforeReply("XGetWindowProperty")) return std::nullopt;
  if (status != Success || type != XA_CARDINAL || format != 32 || count == 0) {
    RecordFailure("XGetWindowProperty", "the window has no _NET_WM_ICON");
    return std::nullopt;
  }
  const auto* longs = reinterpret_cast<const unsigned long*>(data);
  std::vector<uint32_t> words(count);
  for (unsigned long i = 0; i < count; ++i) words[i] = static_cast<uint32_t>(longs[i] & 0xFFFFFFFF);
  return words;
}

}  // namespace

std::optional<BgraImage> DrawIconOnWhite(IconHandle icon, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) {
    RecordFailure("DrawIconOnWhite", "the size is not positive");
    return std::nullopt;
  }
  if (!icon) {
    RecordFailure("DrawIconOnWhite", "no window");
    return std::nullopt;
  }
  Display* display = x11::Connection();
  if (display == nullptr) return std::nullopt;
  const auto words = ReadIconWords(display, static_cast<Window>(icon.value()));
  if (!words) return std::nullopt;
  const std::vector<ArgbIcon> icons = ArgbIconsOf(*words);
  const std::optional<ArgbIcon> nearest = NearestArgbIcon(icons, width, height);
  if (!nearest) {
    RecordFailure("DrawIconOnWhite", "the window's _NET_WM_ICON holds no whole icon");
    return std::nullopt;
  }
  return ComposeOnWhite(*nearest, width, height);
}

}  // namespace yunfan::platform

// The CLIPBOARD selection's image, asked of its owner as image/png or
// image/bmp on a connection of our own (incremental transfers included).
#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/size_caps.h"
#include "platform/clipboard.h"
#include "platform/x11/display.h"
#include "platform/x11/png_codec.h"
#include "platform/x11/selection_window.h"

namespace yunfan::platform {
namespace {

using x11::SelectionWindow;

// How long an owner may take to answer one request or send one chunk.
constexpr std::chrono::milliseconds kAnswerTimeout{3000};
// The most that is taken from the clipboard: the largest file read.
constexpr auto kMaxTransferBytes = static_cast<std::size_t>(kMaxFileReadBytes);
constexpr uint64_t kMaxPngPixels = uint64_t{1} << 28;

struct Property {
  Atom type = None;
  int format = 0;
  std::vector<uint8_t> bytes;  // format 8
  std::vector<Atom> atoms;     // format 32
};

// Reads and deletes the property: deleting it is what asks an incremental
// sender for its next chunk.
std::optional<Property> TakeProperty(SelectionWindow& window, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  x11::ErrorTrap trap(window.display());
  const int status = XGetWindowProperty(window.display(), window.window(), name, 0,
                                        static_cast<long>(kMaxTransferBytes / 4), True,
                                        AnyPropertyType, &type, &format, &count, &after, &data);
  const std::unique_ptr<unsigned char, x11::XFreeDeleter> owned(data);
  if (trap.failedBeforeReply("XGetWindowProperty")) return std::nullopt;
  if (status != Success || after != 0) {
    RecordFailure("XGetWindowProperty", "the clipboard's answer could not be read whole");
    return std::nullopt;
  }
  Property property;
  property.type = type;
  property.format = format;
  if (format == 8) {
    property.bytes.assign(data, data + count);
  } else if (format == 32) {
    // Format-32 data arrives as longs, whatever their size.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    property.atoms.assign(longs, longs + count);
  }
  return property;
}

// The rest of an incremental transfer: chunks until an empty one.
std::optional<std::vector<uint8_t>> TakeIncrementally(SelectionWindow& window, Atom name) {
  std::vector<uint8_t> whole;
  for (;;) {
    XEvent event;
    do {
      if (!window.WaitFor(PropertyNotify, event, kAnswerTimeout)) {
        RecordFailure("XConvertSelection", "the clipboard's owner stopped sending");
        return std::nullopt;
      }
    } while (event.xproperty.atom != name || event.xproperty.state != PropertyNewValue);
    auto chunk = TakeProperty(window, name);
    if (!chunk) return std::nullopt;
    if (chunk->bytes.empty()) return whole;
    if (whole.size() + chunk->bytes.size() > kMaxTransferBytes) {
      RecordFailure("XConvertSelection", "the clipboard's image is too large");
      return std::nullopt;
    }
    whole.insert(whole.end(), chunk->bytes.begin(), chunk->bytes.end());
  }
}

// Asks the clipboard's owner for `target` and takes its answer.
std::optional<Property> Convert(SelectionWindow& window, Atom target) {
  const Atom clipboard = window.Intern("CLIPBOARD"), name = window.Intern("YUNFAN_CLIPBOARD");
  XConvertSelection(window.display(), clipboard, target, name, window.window(), CurrentTime);
  XEvent event;
  if (!window.WaitFor(SelectionNotify, event, kAnswerTimeout)) {
    RecordFailure("XConvertSelection", "the clipboard's owner did not answer");
    return std::nullopt;
  }
  if (event.xselection.property == None) {
    RecordFailure("XConvertSelection", "the clipboard's owner refused the format");
    return std::nullopt;
  }
  auto property = TakeProperty(window, name);
  if (property && property->type == window.Intern("INCR")) {
    auto whole = TakeIncrementally(window, name);
    if (!whole) return std::nullopt;
    property->format = 8;
    property->bytes = std::move(*whole);
  }
  return property;
}

// The image format to ask for: PNG when the owner offers it, else BMP.
std::optional<Atom> ChooseTarget(SelectionWindow& window) {
  const Atom png = window.Intern("image/png"), bmp = window.Intern("image/bmp");
  const auto offered = Convert(window, window.Intern("TARGETS"));
  // An owner that does not tell its formats may still have one of them.
  if (!offered) return png;
  const auto has = [&](Atom atom) {
    return std::find(offered->atoms.begin(), offered->atoms.end(), atom) != offered->atoms.end();
  };
  if (has(png)) return png;
  if (has(bmp)) return bmp;
  RecordFailure("XConvertSelection", "the clipboard holds no image/png or image/bmp");
  return std::nullopt;
}

BitmapPixels BottomUpPixelsOf(const BgraImage& image) {
  BitmapPixels pixels;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.ownBits = pixels.bits = 32;
  pixels.rows.resize(image.pixels.size());
  for (int32_t y = 0; y < image.height; ++y)
    std::copy_n(
        image.row(y), image.stride(),
        pixels.rows.begin() + static_cast<std::ptrdiff_t>(image.stride()) * (image.height - 1 - y));
  return pixels;
}

}  // namespace

std::optional<ClipboardImage> ReadClipboardImage() {
  SelectionWindow window;
  if (!window) return std::nullopt;
  if (XGetSelectionOwner(window.display(), window.Intern("CLIPBOARD")) == None) {
    RecordFailure("XGetSelectionOwner", "the clipboard is empty");
    return std::nullopt;
  }
  const std::optional<Atom> target = ChooseTarget(window);
  if (!target) return std::nullopt;
  const auto property = Convert(window, *target);
  if (!property) return std::nullopt;
  if (property->format != 8 || property->bytes.empty()) {
    RecordFailure("XConvertSelection", "the clipboard's image is empty");
    return std::nullopt;
  }
  ClipboardImage image;
  if (*target == window.Intern("image/bmp")) {
    image.bmpFile = std::move(property->bytes);
    return image;
  }
  const auto decoded = x11::DecodePng(property->bytes, kMaxPngPixels);
  if (!decoded) {
    RecordFailure("DecodePng", "the clipboard's image/png does not decode");
    return std::nullopt;
  }
  image.pixels = BottomUpPixelsOf(*decoded);
  return image;
}

}  // namespace yunfan::platform

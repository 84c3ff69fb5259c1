#include "vision/region_grab.h"

#include <limits>
#include <optional>

#include "bitmap/bgra_crop.h"
#include "platform/grab.h"
#include "platform/window.h"
#include "vision/pixel_image_fill.h"

namespace yunfan {
namespace {

bool FitsInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

// A rectangle as the grab is asked for it; its corner and size may come out
// of sums that leave the 32-bit range, which captures nothing.
struct GrabRect {
  int64_t x = 0, y = 0, width = 0, height = 0;

  bool fits() const {
    return FitsInt32(x) && FitsInt32(y) && FitsInt32(width) && FitsInt32(height);
  }
};

// The window's own image, the region placed on it through the client origin.
bool GrabFromWindow(const Region& region, const RegionConsumer& use) {
  if (platform::IsMinimised(region.window) || !platform::IsVisible(region.window)) return false;
  bool filled = false;
  platform::GrabWindow(region.window, [&](const BgraView& shown,
                                          const platform::WindowPlacement& place) {
    const auto client = platform::ClientRect(region.window);
    if (!client) return;
    const GrabRect rect{int64_t{region.left} + place.clientOrigin.x - place.windowRect.left,
                        int64_t{region.top} + place.clientOrigin.y - place.windowRect.top,
                        region.width == 0 ? int64_t{client->right} - region.left : region.width,
                        region.height == 0 ? int64_t{client->bottom} - region.top : region.height};
    if (!rect.fits()) return;
    BgraImage storage;
    const auto part =
        RegionOf(shown, static_cast<int32_t>(rect.x), static_cast<int32_t>(rect.y),
                 static_cast<int32_t>(rect.width), static_cast<int32_t>(rect.height), storage);
    filled = part && use(*part);
  });
  return filled;
}

// Where on the screen the region lies: cut to the window's client area, or
// as given without a window (a size of 0 then reaching the screen's edge).
std::optional<GrabRect> ScreenRectOf(const Region& region) {
  GrabRect rect{region.left, region.top, region.width, region.height};
  if (region.window) {
    const auto origin = platform::ClientToScreen(region.window, {0, 0});
    const auto client = platform::ClientRect(region.window);
    if (!origin || !client) return std::nullopt;
    rect.width = ClientCutSize(region.width, region.left, client->width());
    rect.height = ClientCutSize(region.height, region.top, client->height());
    if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
    rect.x += origin->x;
    rect.y += origin->y;
  } else if (rect.width == 0 || rect.height == 0) {
    const platform::DisplayMode display = platform::CurrentDisplayMode();
    if (rect.width == 0) rect.width = display.width - rect.x;
    if (rect.height == 0) rect.height = display.height - rect.y;
  }
  if (!rect.fits()) return std::nullopt;
  return rect;
}

bool GrabFromScreen(const Region& region, const RegionConsumer& use) {
  const auto rect = ScreenRectOf(region);
  if (!rect) return false;
  bool filled = false;
  platform::GrabScreen(static_cast<int32_t>(rect->x), static_cast<int32_t>(rect->y),
                       static_cast<int32_t>(rect->width), static_cast<int32_t>(rect->height),
                       [&](const BgraView& shown) { filled = use(shown); });
  return filled;
}

}  // namespace

bool GrabRegion(const Region& region, const RegionConsumer& use) {
  return region.fromWindow ? GrabFromWindow(region, use) : GrabFromScreen(region, use);
}

bool GrabRegionForSearch(const Region& region, PixelImage& image) {
  return GrabRegion(region, [&](const BgraView& shown) { return FillPixelImage(shown, image); });
}

std::optional<BgraImage> GrabRegionImage(const Region& region) {
  BgraImage image;
  const bool taken = GrabRegion(region, [&](const BgraView& shown) {
    image = CopyOf(shown);
    return !image.empty();
  });
  if (!taken) return std::nullopt;
  return image;
}

}  // namespace yunfan

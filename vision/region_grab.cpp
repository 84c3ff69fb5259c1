#include "vision/region_grab.h"

#include <optional>

#include "bitmap/window_region.h"
#include "core/saturate.h"
#include "platform/grab.h"
#include "platform/window.h"
#include "vision/pixel_image_fill.h"

namespace yunfan {
namespace {

constexpr int32_t kEightBits = 8;

// A rectangle of the screen; its corner and size may come out of sums that
// leave the 32-bit range, which captures nothing.
struct ScreenRect {
  int64_t x = 0, y = 0, width = 0, height = 0;

  bool fits() const {
    return FitsInt32(x) && FitsInt32(y) && FitsInt32(width) && FitsInt32(height);
  }
};

// One side of a region cut to the client area: a size of 0, or one reaching
// past the client area, ends at its edge (0 or less when the region starts
// past it).
int64_t ClientCutSize(int32_t size, int32_t start, int64_t clientSize) {
  const int64_t room = clientSize - start;
  return size == 0 || size > room ? room : size;
}

// Where on the screen the region lies (see the rule in the header).
std::optional<ScreenRect> ScreenRectOf(const Region& region, ClientCut cut) {
  ScreenRect rect{region.left, region.top, region.width, region.height};
  if (region.window) {
    const auto origin = platform::ClientToScreen(region.window, {0, 0});
    const auto client = platform::ClientRect(region.window);
    if (!origin || !client) return std::nullopt;
    if (cut == ClientCut::kCutToClientArea) {
      rect.width = ClientCutSize(region.width, region.left, client->width());
      rect.height = ClientCutSize(region.height, region.top, client->height());
      if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
    }
    rect.x += origin->x;
    rect.y += origin->y;
  }
  if (rect.width == 0 || rect.height == 0) {
    const platform::DisplayMode display = platform::CurrentDisplayMode();
    if (rect.width == 0) rect.width = display.width - rect.x;
    if (rect.height == 0) rect.height = display.height - rect.y;
  }
  if (!rect.fits()) return std::nullopt;
  return rect;
}

bool GrabFromScreen(const Region& region, const RegionConsumer& use) {
  const auto rect = ScreenRectOf(region, ClientCut::kCutToClientArea);
  if (!rect) return false;
  bool filled = false;
  platform::GrabScreen(static_cast<int32_t>(rect->x), static_cast<int32_t>(rect->y),
                       static_cast<int32_t>(rect->width), static_cast<int32_t>(rect->height),
                       [&](const BgraView& shown) { filled = use(shown); });
  return filled;
}

}  // namespace

bool GrabRegion(const Region& region, const RegionConsumer& use) {
  return region.fromWindow ? GrabWindowRegion(region.window, region.left, region.top, region.width,
                                              region.height, use)
                           : GrabFromScreen(region, use);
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

void CaptureRegion(新位图操作类& image, const Region& region, ClientCut cut) {
  if (region.fromWindow) {
    image.CaptureWindow(region.window, region.left, region.top, region.width, region.height,
                        kEightBits);
    return;
  }
  const auto rect = ScreenRectOf(region, cut);
  if (!rect) {
    image.Release();
    return;
  }
  image.CaptureScreen(static_cast<int32_t>(rect->x), static_cast<int32_t>(rect->y),
                      static_cast<int32_t>(rect->width), static_cast<int32_t>(rect->height),
                      kEightBits);
}

}  // namespace yunfan

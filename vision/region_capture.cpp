/*
 * Captures a region into an 8-bit bitmap object, from the window itself or from the screen at the
 * window's client origin, and releases the object when no region is left to take.
 */
#include "vision/region_capture.h"

#include "core/saturate.h"
#include "platform/window.h"

namespace yunfan {
namespace {

constexpr int32_t kEightBits = 8;

}  // namespace

int64_t ClientCutSize(int32_t size, int32_t start, int64_t clientSize) {
  // With a client size of 800 and a start of 700 the room is 100: sizes 0 and 300 give 100, while
  // 50 stays 50. A start of 900 gives -100, which CaptureRegion rejects.
  const int64_t room = clientSize - start;
  return size == 0 || size > room ? room : size;
}

void CaptureRegion(新位图操作类& image, const Region& region, ClientCut cut) {
  if (region.fromWindow) {
    image.CaptureWindow(region.window, region.left, region.top, region.width, region.height,
                        kEightBits);
    return;
  }
  int32_t width = region.width, height = region.height;
  Point origin{0, 0};
  if (region.window) {
    const auto clientOrigin = platform::ClientToScreen(region.window, {0, 0});
    const auto client = platform::ClientRect(region.window);
    if (!clientOrigin || !client) {
      image.Release();
      return;
    }
    origin = *clientOrigin;
    if (cut == ClientCut::kCutToClientArea) {
      width = SaturateToInt32(ClientCutSize(width, region.left, client->width()));
      height = SaturateToInt32(ClientCutSize(height, region.top, client->height()));
      if (width <= 0 || height <= 0) {
        image.Release();
        return;
      }
    }
  }
  image.CaptureScreen(SaturateToInt32(int64_t{origin.x} + region.left),
                      SaturateToInt32(int64_t{origin.y} + region.top), width, height, kEightBits);
}

}  // namespace yunfan

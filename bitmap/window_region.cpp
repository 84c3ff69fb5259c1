#include "bitmap/window_region.h"

#include <optional>

#include "bitmap/bgra_crop.h"
#include "core/failure.h"
#include "platform/grab.h"
#include "platform/window.h"

namespace yunfan {

bool GrabWindowRegion(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                      const std::function<bool(const BgraView&)>& use) {
  // Asked first: for a window that is gone it is what records the system's
  // reason.
  const auto client = platform::ClientRect(window);
  if (!client) return false;
  if (platform::IsMinimised(window)) {
    RecordFailure("GrabWindow", "the window is minimised");
    return false;
  }
  if (!platform::IsVisible(window)) {
    RecordFailure("GrabWindow", "the window is not shown");
    return false;
  }
  bool taken = false;
  platform::GrabWindow(window, [&](const BgraView& shown, const platform::WindowPlacement& place) {
    BgraImage storage;
    const auto region =
        ClientRegionOf(shown, ClientOffsetIn(place), *client, x, y, width, height, storage);
    if (!region) {
      RecordFailure("GrabWindow", "the rectangle asked has no size, or one too large");
      return;
    }
    taken = use(*region);
  });
  return taken;
}

}  // namespace yunfan

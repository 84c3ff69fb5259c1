#pragma once

#include <cstdint>
#include <functional>

#include "core/bgra_image.h"
#include "core/handles.h"

namespace yunfan {

// The rectangle (x, y, width, height) of a window's client area, taken from
// the window's own image and cut as ClientRegionOf (bitmap/bgra_crop.h) cuts
// it, handed to `use`. False when `use` refuses it or nothing could be
// taken; the thread's last failure then says why (no such window, minimised,
// not shown, a rectangle of no size or too large, or what the system said).
bool GrabWindowRegion(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                      const std::function<bool(const BgraView&)>& use);

}  // namespace yunfan

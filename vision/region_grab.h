#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "bitmap/bitmap_object.h"
#include "core/bgra_image.h"
#include "core/handles.h"
#include "vision/pixel_image.h"

namespace yunfan {

// A rectangle of a window's client area (of the screen when window is 0),
// and whether the image is taken from the window itself or from the screen.
struct Region {
  WindowHandle window = {};
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool fromWindow = false;
};

// Whether a screen capture of a window's region is first cut to its client
// area (the searches) or taken as asked (CapturePixelBytes).
enum class ClientCut { kCutToClientArea, kAsAsked };

// Every image of a region is taken by one rule:
// - from the window: the window's own image, the region placed on it
//   through the client origin (a width or height of 0 reaching the client
//   area's edge); a minimised or hidden window gives none;
// - from the screen: the region placed on the screen through the window's
//   client origin; with kCutToClientArea a width or height that is 0 or
//   reaches past the client area ends at its edge, and a region wholly
//   outside the client area gives none; a size of 0 still left reaches the
//   screen's edge.
// A window whose client area is gone (a dead handle) gives no image, so
// nothing is taken from elsewhere on the screen.

// The region cut to the client area, handed to `use` as the grab's own BGRA
// rows (valid during the call only), with no bitmap object or OS surface
// made; true when it was taken and `use` said true.
using RegionConsumer = std::function<bool(const BgraView&)>;
bool GrabRegion(const Region& region, const RegionConsumer& use);

// The same at 8 bits per pixel in `image`, the bytes a bitmap object's
// capture would hold; `image` keeps its storage when the size stays the
// same. False when nothing is captured; `image` is then unspecified.
bool GrabRegionForSearch(const Region& region, PixelImage& image);

// The same as a BGRA image of its own: what a person is shown of what the
// searches saw.
std::optional<BgraImage> GrabRegionImage(const Region& region);

// The region at 8 bits per pixel in a bitmap object, cut as `cut` says;
// the object is left empty when nothing is captured.
void CaptureRegion(新位图操作类& image, const Region& region, ClientCut cut);

}  // namespace yunfan

#pragma once

#include <functional>
#include <optional>

#include "core/bgra_image.h"
#include "vision/pixel_image.h"
#include "vision/region_capture.h"

namespace yunfan {

// Takes the image of a region at 8 bits per pixel into `image` by the rule
// of CaptureRegion with ClientCut::kCutToClientArea (the searches' rule),
// converting straight from the grab's buffer: the bytes are those a bitmap
// object's capture would hold, but no bitmap object or OS surface is made,
// and `image` keeps its storage when the size stays the same. False when
// nothing is captured (a dead or minimised window, a region outside its
// client area, a size out of range); `image` is then unspecified.
bool GrabRegionForSearch(const Region& region, PixelImage& image);

// The same region by the same rule, handed to `use` as the grab's own BGRA
// rows (valid during the call only); true when it was taken and `use` said
// true.
using RegionConsumer = std::function<bool(const BgraView&)>;
bool GrabRegion(const Region& region, const RegionConsumer& use);

// The same region as a BGRA image of its own: what a person is shown of what
// the searches saw.
std::optional<BgraImage> GrabRegionImage(const Region& region);

}  // namespace yunfan

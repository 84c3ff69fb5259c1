#pragma once

#include <cstdint>

#include "bitmap/bitmap_object.h"
#include "core/handles.h"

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

// Takes the image of a region at 8 bits per pixel into `image`, by the rule
// every search shares:
// - from the window: CaptureWindow with the region as given;
// - from the screen: the region placed on the screen through the window's
//   client origin; with kCutToClientArea a width or height that is 0 or
//   reaches past the client area ends at its edge.
// A window whose client area is gone (a dead handle) gives no image, so
// nothing is taken from elsewhere on the screen; when cutting, neither does a
// minimised window or a region outside the client area, so the search finds
// nothing there.
// One side of a region cut to the client area: a size of 0, or one reaching
// past the client area, ends at its edge (0 or less when the region starts
// past it).
int64_t ClientCutSize(int32_t size, int32_t start, int64_t clientSize);

void CaptureRegion(新位图操作类& image, const Region& region, ClientCut cut);

}  // namespace yunfan

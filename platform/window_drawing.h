#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/dib_stride.h"
#include "core/handles.h"

namespace yunfan::platform {

// A 24-bit image as it is drawn on a window: bottom-up rows of blue, green
// and red bytes, each padded to a multiple of 4 bytes.
struct Bgr24Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rows;

  std::size_t stride() const { return static_cast<std::size_t>(DibRowStride(width, 24)); }
};

// Puts the image into the window's client area with its top-left corner at
// (0, 0), clipped to the window; window 0 is the screen. What the window
// paints later covers it again. False when the window cannot be drawn on or
// the image's rows do not fill its size.
bool DrawOnWindow(WindowHandle window, const Bgr24Image& image);

}  // namespace yunfan::platform

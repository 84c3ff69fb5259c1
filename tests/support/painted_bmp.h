#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "bitmap/bitmap_object.h"

namespace yunfan::testing_support {

// A 24-bit BMP file whose pixel (x, y) has colour f(x, y), as 0x00BBGGRR.
inline std::vector<uint8_t> PaintedBmp(int32_t width, int32_t height,
                                       const std::function<uint32_t(int32_t, int32_t)>& f) {
  新位图操作类 image;
  EXPECT_TRUE(image.CreateBlank(width, height, 24));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image.WritePixel(x, y, f(x, y));
  return image.ToBmpFileBytes();
}

}  // namespace yunfan::testing_support

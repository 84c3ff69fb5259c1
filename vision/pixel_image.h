#pragma once

#include <cstdint>
#include <vector>

#include "vision/byte_rows.h"

namespace yunfan {

// An 8-bit image kept between calls: its pixel bytes (bottom row first, rows
// padded to 4 bytes) with its size. Empty means nothing is kept.
struct PixelImage {
  std::vector<uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;

  bool empty() const { return pixels.empty(); }
  int32_t stride() const { return static_cast<int32_t>(ByteRowStride(width)); }
  ByteRows rows() const { return {pixels.data(), stride(), width, height}; }
  void clear() { *this = {}; }
};

}  // namespace yunfan

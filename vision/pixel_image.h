#pragma once

#include <cstdint>
#include <vector>

#include "bitmap/bitmap_object.h"
#include "vision/byte_rows.h"

namespace yunfan {

// An 8-bit image kept between calls: its pixel bytes (bottom row first, rows
// padded to 4 bytes) with its size. Empty means nothing is kept.
struct PixelImage {
  std::vector<uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;

  bool empty() const { return pixels.empty(); }
  int32_t stride() const { return (width + 3) / 4 * 4; }
  ByteRows rows() const { return {pixels.data(), stride(), width, height}; }
  void clear() { *this = {}; }

  // The pixel bytes of an object holding an 8-bit image.
  static PixelImage Of(新位图操作类& image) {
    return {image.GetPixelBytes(), image.GetWidth(), image.GetHeight()};
  }
};

// The rows of an object holding an 8-bit image, read in place.
inline ByteRows RowsOf(const 新位图操作类& image) {
  if (image.GetBitsPerPixel() != 8) return {};
  return {image.GetPixelDataAddress(), image.GetRowStride(), image.GetWidth(), image.GetHeight()};
}

}  // namespace yunfan

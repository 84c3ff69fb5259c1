#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bgra_image.h"

namespace yunfan {

// Rows of packed pixels that the view does not own. The stride may be
// negative, so a top-down buffer can be walked bottom-up (and the reverse)
// without copying. colourTable holds 4-byte entries (blue, green, red, 0) and
// is only read for 1, 4 and 8 bits per pixel.
template <typename Byte>
struct BasicPixelRows {
  Byte* first = nullptr;  // first byte of row 0
  std::ptrdiff_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 0;
  std::span<const uint8_t> colourTable;

  Byte* row(int32_t i) const { return first + stride * static_cast<std::ptrdiff_t>(i); }
};

// Pixels of 1, 4 and 8 bits are indices into a colour table.
inline bool HasColourTable(uint16_t bits) { return bits <= 8; }

using PixelRows = BasicPixelRows<uint8_t>;
using ConstPixelRows = BasicPixelRows<const uint8_t>;

inline ConstPixelRows AsConst(const PixelRows& rows) {
  return {rows.first, rows.stride, rows.width, rows.height, rows.bits, rows.colourTable};
}

// Top-down BGRA rows seen bottom-up, the order of packed-DIB rows. An image
// with no pixels gives empty rows rather than a row before its first.
inline ConstPixelRows BottomUpRowsOf(const BgraView& image) {
  if (image.first == nullptr || image.width <= 0 || image.height <= 0) return {};
  return {image.row(image.height - 1), -image.stride, image.width, image.height, 32, {}};
}
inline PixelRows BottomUpRowsOf(BgraImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.pixels.empty()) return {};
  return {image.row(image.height - 1),
          -static_cast<std::ptrdiff_t>(image.stride()),
          image.width,
          image.height,
          32,
          {}};
}

}  // namespace yunfan

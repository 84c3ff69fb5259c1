#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

using PixelRows = BasicPixelRows<uint8_t>;
using ConstPixelRows = BasicPixelRows<const uint8_t>;

inline ConstPixelRows AsConst(const PixelRows& rows) {
  return {rows.first, rows.stride, rows.width, rows.height, rows.bits, rows.colourTable};
}

}  // namespace yunfan

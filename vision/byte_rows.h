#pragma once

#include <cstddef>
#include <cstdint>

namespace yunfan {

// The pixel bytes of an 8-bit image that the view does not own: one byte per
// pixel, the bottom row stored first, each stored row `stride` bytes long
// (the bytes past `width` are padding and never count as pixels). Stored row
// r starts at data + r * stride.
struct ByteRows {
  const uint8_t* data = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;

  const uint8_t* row(int32_t r) const {
    return data + static_cast<std::ptrdiff_t>(r) * static_cast<std::ptrdiff_t>(stride);
  }
};

// The stored length of a row of `width` bytes padded to four bytes, as the
// 8-bit pixel bytes callers hand over are laid out.
inline int64_t PaddedRowStride(int32_t width) { return int64_t{width} + (4 - width % 4) % 4; }

// Whether every size is sane: no negative size, rows at least as long as the
// pixels they hold, and bytes behind any non-empty image. An empty image is
// sane, it merely holds nothing to find.
inline bool IsSane(const ByteRows& rows) {
  if (rows.width < 0 || rows.height < 0 || rows.stride < rows.width) return false;
  const bool holdsPixels = rows.width > 0 && rows.height > 0;
  return rows.data != nullptr || !holdsPixels;
}

// Whether the view is sane and holds at least one pixel.
inline bool HoldsPixels(const ByteRows& rows) {
  return IsSane(rows) && rows.width > 0 && rows.height > 0;
}

}  // namespace yunfan

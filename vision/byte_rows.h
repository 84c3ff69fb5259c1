#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/dib_stride.h"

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
// 8-bit pixel bytes callers hand over and every 8-bit image kept are laid out.
constexpr int64_t ByteRowStride(int64_t width) { return DibRowStride(width, 8); }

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

// The rows of pixel bytes laid out as ByteRowStride says, or none when there
// are too few bytes for the stated size (or no pixel at all).
inline std::optional<ByteRows> PixelBytesRows(std::span<const uint8_t> pixels, int32_t width,
                                              int32_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const int64_t stride = ByteRowStride(width);
  if (stride > INT32_MAX || static_cast<int64_t>(pixels.size()) / stride < height)
    return std::nullopt;
  return ByteRows{pixels.data(), static_cast<int32_t>(stride), width, height};
}

}  // namespace yunfan

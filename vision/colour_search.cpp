/*
 * Finds the first pixel near a value by handing each row's pixels to the byte band search; the
 * reference tests every stored byte instead.
 */
#include "vision/colour_search.h"

#include <algorithm>
#include <cstdlib>

#include "vision/byte_search.h"

namespace yunfan {

std::optional<int64_t> FindPixelNear(const ByteRows& image, int64_t startOffset, uint8_t value,
                                     int32_t tolerance) {
  const auto band = BandNear(value, tolerance);
  if (!band || !HoldsPixels(image)) return std::nullopt;
  const int64_t start = std::max<int64_t>(startOffset, 0);
  // Each row's pixels are searched as one run, which keeps the padding out
  // without a test per byte.
  int64_t column = start % image.stride;
  for (int64_t r = start / image.stride; r < image.height; ++r, column = 0) {
    // A start in the padding moves on to the next row: with width 10 and stride 12, offset 23
    // gives row 1, column 11, and the search resumes at row 2, column 0.
    if (column >= image.width) continue;
    const uint8_t* row = image.row(static_cast<int32_t>(r));
    const uint8_t* hit = FindByteInBand(row + column, row + image.width, *band);
    if (hit != row + image.width) return r * image.stride + (hit - row);
  }
  return std::nullopt;
}

std::optional<int64_t> FindPixelNearReference(const ByteRows& image, int64_t startOffset,
                                              uint8_t value, int32_t tolerance) {
  if (!HoldsPixels(image)) return std::nullopt;
  const int64_t size = int64_t{image.height} * image.stride;
  for (int64_t offset = std::max<int64_t>(startOffset, 0); offset < size; ++offset) {
    const bool isPixel = offset % image.stride < image.width;
    // A negative tolerance fails here by itself, as no absolute difference is below 0.
    if (isPixel && std::abs(int64_t{image.data[offset]} - value) <= tolerance) return offset;
  }
  return std::nullopt;
}

}  // namespace yunfan

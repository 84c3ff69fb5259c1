/*
 * Scores each place where the whole pattern fits in the image by how many points agree, and keeps
 * the best. PlaceRange settles the allowed anchor positions first, so the scoring loop reads
 * pixels through byte offsets without bounds checks.
 */
#include "vision/colour_pattern_explain.h"

#include <algorithm>
#include <vector>

namespace yunfan {
namespace {

// The anchor positions at which the whole pattern lies inside the image, as
// columns and stored rows.
struct PlaceRange {
  int64_t xLow = 0, xHigh = -1, rLow = 0, rHigh = -1;

  PlaceRange(const ByteRows& image, std::span<const PatternPoint> pattern) {
    // Starting from 0 counts the anchor itself as part of the extent. With dx from -2 to 3 in an
    // image 10 wide, the anchor may stand in columns 2 to 6.
    int64_t left = 0, right = 0, down = 0, up = 0;
    for (const PatternPoint& p : pattern) {
      left = std::min<int64_t>(left, p.dx);
      right = std::max<int64_t>(right, p.dx);
      down = std::min<int64_t>(down, p.dy);
      up = std::max<int64_t>(up, p.dy);
    }
    xLow = -left;
    xHigh = int64_t{image.width} - 1 - right;
    rLow = -down;
    rHigh = int64_t{image.height} - 1 - up;
  }
  bool empty() const { return xLow > xHigh || rLow > rHigh; }
};

}  // namespace

std::optional<PatternPlaceScore> BestColourPatternPlace(const ByteRows& image,
                                                        std::span<const PatternPoint> pattern,
                                                        int32_t anchorValue, int32_t tolerance) {
  if (!HoldsPixels(image) || pattern.empty() || tolerance < 0) return std::nullopt;
  const PlaceRange range(image, pattern);
  if (range.empty()) return std::nullopt;
  std::vector<int64_t> offsets;
  offsets.reserve(pattern.size());
  // Stored rows go upwards in memory, so a positive dy adds whole strides.
  for (const PatternPoint& p : pattern) offsets.push_back(int64_t{p.dy} * image.stride + p.dx);
  const auto n = static_cast<int64_t>(pattern.size());

  std::optional<PatternPlaceScore> best;
  for (int64_t r = range.rLow; r <= range.rHigh; ++r) {
    const uint8_t* row = image.row(static_cast<int32_t>(r));
    for (int64_t x = range.xLow; x <= range.xHigh; ++x) {
      const uint8_t* at = row + x;
      const int64_t bar = best ? best->agreeing : -1;
      int64_t agreeing = 0;
      // Gives up once the points left cannot lift the count above the best: with 10 points and a
      // best of 7, the third miss ends it.
      for (int64_t i = 0; i < n && agreeing + (n - i) > bar; ++i)
        agreeing += IsNear(at[offsets[static_cast<std::size_t>(i)]],
                           pattern[static_cast<std::size_t>(i)].value, tolerance);
      // Strictly greater, so the earliest of equal places stays; the bar of -1 lets the first
      // place in even with no point agreeing.
      if (agreeing > bar)
        best =
            PatternPlaceScore{{static_cast<int32_t>(x), static_cast<int32_t>(image.height - 1 - r)},
                              IsNear(*at, anchorValue, tolerance),
                              *at,
                              agreeing};
    }
  }
  return best;
}

}  // namespace yunfan

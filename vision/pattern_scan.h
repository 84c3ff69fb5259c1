#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "core/geometry.h"
#include "vision/band_scan.h"
#include "vision/byte_rows.h"

// The walk the point-pattern searches share: every candidate anchor whose
// examined points all lie inside the image, row by row, each row skipping 64
// places at a time where no byte is near the anchor's value and testing the
// rest sixteen at a time with the search's own candidate filter; and the
// count of agreeing points that decides a candidate.

namespace yunfan {

// The smallest box, in offsets from the anchor, holding the anchor and the
// given points (anything with dx and dy).
struct OffsetBox {
  int64_t left = 0, right = 0, down = 0, up = 0;

  template <typename Item>
  void Add(std::span<const Item> points) {
    for (const Item& p : points) {
      left = std::min<int64_t>(left, p.dx);
      right = std::max<int64_t>(right, p.dx);
      down = std::min<int64_t>(down, p.dy);
      up = std::max<int64_t>(up, p.dy);
    }
  }
};

// The larger of the horizontal and vertical distances between two points.
template <typename Item>
int64_t Distance(const Item& a, const Item& b) {
  return std::max(std::abs(int64_t{a.dx} - b.dx), std::abs(int64_t{a.dy} - b.dy));
}

// The index of the point farthest from both the anchor and `other`, a point
// for which `preferred` holds before any other: a place that shows the
// anchor's value by chance seldom shows the right values far away too.
template <typename Item, typename Preferred>
std::size_t FarthestPoint(std::span<const Item> points, const Item& other,
                          const Preferred& preferred) {
  std::size_t best = 0;
  std::pair<bool, int64_t> bestScore{false, -1};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::pair<bool, int64_t> score{
        preferred(points[i]), std::min(Distance(points[i], {}), Distance(points[i], other))};
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

// Where a match at column x of stored row r lies, y counted from the top.
inline Point PointOf(const ByteRows& image, int64_t x, int64_t r) {
  return {static_cast<int32_t>(x), static_cast<int32_t>(image.height - 1 - r)};
}

// Whether the candidate at column x of stored row r reaches `needed`
// agreeing points, trying them in order and giving up once more than
// points.size() - needed disagree; `agrees(i)` tells whether point i agrees.
// The first `needed` points are known to lie inside the image (every
// candidate tried is chosen so); a later one outside fails the candidate.
template <typename Item, typename Agrees>
inline bool ReachesCount(std::span<const Item> points, int64_t needed, const ByteRows& image,
                         int64_t x, int64_t r, const Agrees& agrees) {
  const auto inside = [&](std::size_t i) {
    const int64_t px = x + points[i].dx, pr = r + points[i].dy;
    return px >= 0 && px < image.width && pr >= 0 && pr < image.height;
  };
  const std::size_t count = points.size();
  int64_t agreeing = 0;
  int64_t missesLeft = static_cast<int64_t>(count) - needed;
  const auto prefix = static_cast<std::size_t>(needed);
  for (std::size_t i = 0; i < prefix; ++i) {
    if (agrees(i)) {
      if (++agreeing >= needed) return true;
    } else if (missesLeft-- == 0) {
      return false;
    }
  }
  for (std::size_t i = prefix; i < count; ++i) {
    if (!inside(i)) return false;
    if (agrees(i)) {
      if (++agreeing >= needed) return true;
    } else if (missesLeft-- == 0) {
      return false;
    }
  }
  return false;
}

namespace pattern_scan_detail {

#if defined(__SSE2__)
template <typename Filter, typename Examine>
inline bool ScanBlock16(const uint8_t* row, int64_t x, const Filter& filter,
                        const Examine& examine) {
  for (uint32_t mask = filter.Mask16(row + x); mask != 0; mask &= mask - 1)
    if (examine(x + std::countr_zero(mask))) return true;
  return false;
}
#endif

// Stops at the first place x in [xLow, xHigh] for which examine(x) is true.
template <typename Filter, typename Examine>
inline bool ScanRow(const uint8_t* row, int64_t xLow, int64_t xHigh, ByteBand anchorBand,
                    const Filter& filter, const Examine& examine) {
  int64_t x = xLow;
#if defined(__SSE2__)
  // Every load stays within the candidates' examined points, which lie
  // inside the image's pixels. Most of a screen holds no pixel of the
  // anchor's value, which one test rules out 64 places at a time.
  for (x = SkipToBand64(row, x, xHigh, anchorBand); xHigh - x + 1 >= 64;
       x = SkipToBand64(row, x, xHigh, anchorBand)) {
    for (const int64_t end = x + 64; x < end; x += 16)
      if (ScanBlock16(row, x, filter, examine)) return true;
  }
  for (; xHigh - x + 1 >= 16; x += 16)
    if (ScanBlock16(row, x, filter, examine)) return true;
#endif
  for (; x <= xHigh; ++x)
    if (filter.Passes(row + x) && examine(x)) return true;
  return false;
}

}  // namespace pattern_scan_detail

// Offers each pixel of the image to examine(x, y, value), y counted from the
// top, in stored order (the bottom row first) until it returns true; nothing
// when the view is not sane.
template <typename Examine>
inline void ScanEveryPixel(const ByteRows& image, const Examine& examine) {
  if (!HoldsPixels(image)) return;
  for (int32_t r = 0; r < image.height; ++r) {
    const uint8_t* row = image.row(r);
    for (int32_t x = 0; x < image.width; ++x)
      if (examine(x, image.height - 1 - r, row[x])) return;
  }
}

// Offers every candidate anchor that passes `filter` to examine(at, x, r),
// the anchor's byte, column and stored row, in stored order until it returns
// true. Only anchors whose `box` lies inside the image are candidates. The
// filter has Passes(at), whether the anchor at `at` passes, and with SSE2
// Mask16(at), whose bit i tells the same for at + i; no anchor passes whose
// byte is outside `anchorBand`.
template <typename Filter, typename Examine>
inline void ScanCandidates(const ByteRows& image, const OffsetBox& box, ByteBand anchorBand,
                           const Filter& filter, const Examine& examine) {
  const int64_t xLow = -box.left, xHigh = int64_t{image.width} - 1 - box.right;
  const int64_t rLow = -box.down, rHigh = int64_t{image.height} - 1 - box.up;
  if (xLow > xHigh || rLow > rHigh) return;
  for (int64_t r = rLow; r <= rHigh; ++r) {
    const uint8_t* row = image.row(static_cast<int32_t>(r));
    const auto examineAt = [&](int64_t x) { return examine(row + x, x, r); };
    if (pattern_scan_detail::ScanRow(row, xLow, xHigh, anchorBand, filter, examineAt)) return;
  }
}

}  // namespace yunfan

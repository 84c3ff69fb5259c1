#include "vision/colour_pattern_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>
#include <optional>

#include "vision/band_scan.h"
#include "vision/byte_rows.h"
#include "vision/byte_search.h"
#include "vision/match_collect.h"
#include "vision/text_search.h"

// How the search stays fast on screen captures: 64 places without the
// anchor's value are ruled out by one test. Where every point must agree, a
// candidate is examined only where two far points are near their own values
// too, which is tested sixteen places at a time. Candidates whose required
// points would fall outside the image are never tried, and a candidate is
// dropped as soon as too many points disagree for the count to be reached.

namespace yunfan {
namespace {

bool IsNear(int64_t value, int64_t other, int32_t tolerance) {
  return std::abs(value - other) <= tolerance;
}

// ---------------------------------------------------------------------------
// The plain search: every candidate, every point, addressed as pixel bytes.

class ReferenceSearch {
 public:
  ReferenceSearch(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                  std::span<const PatternPoint> pattern, int32_t anchorValue, int32_t tolerance,
                  int32_t percent)
      : pixels_(pixels),
        width_(width),
        height_(height),
        stride_(PaddedRowStride(width)),
        pattern_(pattern),
        anchorValue_(anchorValue),
        tolerance_(tolerance),
        required_(RequiredPointCount(pattern.size(), percent)) {}

  // Calls onMatch(point) for each match in order until it returns true.
  template <typename OnMatch>
  void Run(const OnMatch& onMatch) const {
    if (width_ <= 0 || height_ <= 0) return;
    if (static_cast<int64_t>(pixels_.size()) < stride_ * height_) return;
    for (int32_t r = 0; r < height_; ++r) {
      for (int32_t x = 0; x < width_; ++x) {
        const int32_t y = height_ - 1 - r;
        const uint8_t a = pixels_[static_cast<std::size_t>(r * stride_ + x)];
        if (!IsNear(a, anchorValue_, tolerance_)) continue;
        if (PointsPass(x, y) && onMatch(MatchPoint{x, y})) return;
      }
    }
  }

 private:
  bool PointsPass(int32_t x, int32_t y) const {
    int64_t agreeing = 0;
    for (const PatternPoint& point : pattern_) {
      const int64_t px = int64_t{x} + point.dx, py = int64_t{y} - point.dy;
      if (px < 0 || px >= width_ || py < 0 || py >= height_) return false;
      const uint8_t value = pixels_[static_cast<std::size_t>((height_ - 1 - py) * stride_ + px)];
      if (IsNear(value, point.value, tolerance_) && ++agreeing >= required_) return true;
    }
    return false;
  }

  std::span<const uint8_t> pixels_;
  int32_t width_;
  int32_t height_;
  int64_t stride_;
  std::span<const PatternPoint> pattern_;
  int32_t anchorValue_;
  int32_t tolerance_;
  int64_t required_;
};

// ---------------------------------------------------------------------------
// The fast search.

// The byte values near a point's own; an empty band (a value no byte comes
// near) holds nothing.
struct Band {
  ByteBand range;
  bool empty = true;

  static Band Near(int32_t value, int32_t tolerance) {
    const std::optional<ByteBand> band = BandNear(value, tolerance);
    return band ? Band{*band, false} : Band{};
  }
  bool Holds(uint8_t value) const { return !empty && InBand(value, range); }
};

// One point as the fast search reads it: a byte offset from the anchor's
// byte and the band of values near its own.
struct PointProbe {
  int64_t offset = 0;
  Band band;
};

// The box, in offsets from the anchor, that holds the anchor and the given
// points.
struct OffsetBox {
  int64_t left = 0, right = 0, down = 0, up = 0;

  explicit OffsetBox(std::span<const PatternPoint> points) {
    for (const PatternPoint& p : points) {
      left = std::min<int64_t>(left, p.dx);
      right = std::max<int64_t>(right, p.dx);
      down = std::min<int64_t>(down, p.dy);
      up = std::max<int64_t>(up, p.dy);
    }
  }
};

int64_t Distance(const PatternPoint& a, const PatternPoint& b) {
  return std::max(std::abs(int64_t{a.dx} - b.dx), std::abs(int64_t{a.dy} - b.dy));
}

// The index of the point farthest from both the anchor and `other`,
// preferring points whose values no value near `avoid` can take: a place
// that shows the anchor's value by chance seldom shows the right values far
// away too, the less so when they are values of another kind than the
// anchor's (a button's face rather than its frame).
std::size_t FarthestPoint(std::span<const PatternPoint> points, const PatternPoint& other,
                          std::span<const int32_t> avoid, int32_t tolerance) {
  const auto distinct = [&](const PatternPoint& p) {
    return std::ranges::all_of(avoid, [&](int32_t value) {
      return std::abs(int64_t{p.value} - value) > 2 * int64_t{tolerance};
    });
  };
  std::size_t best = 0;
  std::pair<bool, int64_t> bestScore{false, -1};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::pair<bool, int64_t> score{
        distinct(points[i]), std::min(Distance(points[i], {}), Distance(points[i], other))};
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

// The test that picks the candidates worth examining: the anchor in band
// and, optionally, two points in their own bands.
struct CandidateFilter {
  Band anchor;
  std::optional<std::array<PointProbe, 2>> far;

  bool Passes(const uint8_t* at) const {
    if (!anchor.Holds(at[0])) return false;
    return !far || ((*far)[0].band.Holds(at[(*far)[0].offset]) &&
                    (*far)[1].band.Holds(at[(*far)[1].offset]));
  }

#if defined(__SSE2__)
  // Bit i: place i of the sixteen from `at` passes.
  uint32_t Mask16(const uint8_t* at) const {
    __m128i pass = InBand16(at, anchor.range);
    if (far) {
      pass = _mm_and_si128(pass, InBand16(at + (*far)[0].offset, (*far)[0].band.range));
      pass = _mm_and_si128(pass, InBand16(at + (*far)[1].offset, (*far)[1].band.range));
    }
    return static_cast<uint32_t>(_mm_movemask_epi8(pass));
  }
#endif
};

class FastSearch {
 public:
  FastSearch(const ByteRows& image, std::span<const PatternPoint> pattern, int32_t anchorValue,
             int32_t tolerance, int32_t percent)
      : image_(image),
        pattern_(pattern),
        anchor_(Band::Near(anchorValue, tolerance)),
        anchorValue_(anchorValue),
        tolerance_(tolerance),
        needed_(NeededPointCount(pattern.size(), percent)),
        missesAllowed_(static_cast<int64_t>(pattern.size()) - needed_) {
    probes_.reserve(pattern.size());
    for (const PatternPoint& p : pattern)
      probes_.push_back({int64_t{p.dy} * image.stride + p.dx, Band::Near(p.value, tolerance)});
  }

  template <typename OnMatch>
  void Run(const OnMatch& onMatch) const {
    if (!CanMatch()) return;
    // Every accepted candidate examines the first `needed_` points, so those
    // whose prefix leaves the image fail anyway.
    const OffsetBox box(Prefix());
    const int64_t xLow = -box.left, xHigh = int64_t{image_.width} - 1 - box.right;
    const int64_t rLow = -box.down, rHigh = int64_t{image_.height} - 1 - box.up;
    if (xLow > xHigh || rLow > rHigh) return;
    const CandidateFilter filter = MakeFilter();
    for (int64_t r = rLow; r <= rHigh; ++r)
      if (ScanRow(r, xLow, xHigh, filter, onMatch)) return;
  }

 private:
  bool CanMatch() const {
    return HoldsPixels(image_) && !pattern_.empty() && !anchor_.empty &&
           needed_ <= static_cast<int64_t>(pattern_.size());
  }

  std::span<const PatternPoint> Prefix() const {
    return pattern_.first(static_cast<std::size_t>(needed_));
  }

  CandidateFilter MakeFilter() const {
    CandidateFilter filter{anchor_, std::nullopt};
    if (missesAllowed_ == 0) {
      const std::array<int32_t, 1> anchorOnly = {anchorValue_};
      const std::size_t first = FarthestPoint(pattern_, {}, anchorOnly, tolerance_);
      const std::array<int32_t, 2> both = {anchorValue_, pattern_[first].value};
      const std::size_t second = FarthestPoint(pattern_, pattern_[first], both, tolerance_);
      filter.far = {probes_[first], probes_[second]};
    }
    return filter;
  }

  template <typename OnMatch>
  bool ScanRow(int64_t r, int64_t xLow, int64_t xHigh, const CandidateFilter& filter,
               const OnMatch& onMatch) const {
    const uint8_t* row = image_.row(static_cast<int32_t>(r));
    int64_t x = xLow;
#if defined(__SSE2__)
    // Every load stays within the candidates' prefix points, which lie
    // inside the image's pixels.
    for (x = SkipToBand64(row, x, xHigh, filter.anchor.range); xHigh - x + 1 >= 64;
         x = SkipToBand64(row, x, xHigh, filter.anchor.range)) {
      for (const int64_t end = x + 64; x < end; x += 16)
        if (ScanBlock16(row, x, r, filter, onMatch)) return true;
    }
    for (; xHigh - x + 1 >= 16; x += 16)
      if (ScanBlock16(row, x, r, filter, onMatch)) return true;
#endif
    for (; x <= xHigh; ++x)
      if (filter.Passes(row + x) && Matches(row + x, x, r) && onMatch(PointOf(x, r))) return true;
    return false;
  }

#if defined(__SSE2__)
  template <typename OnMatch>
  bool ScanBlock16(const uint8_t* row, int64_t x, int64_t r, const CandidateFilter& filter,
                   const OnMatch& onMatch) const {
    for (uint32_t mask = filter.Mask16(row + x); mask != 0; mask &= mask - 1) {
      const int64_t place = x + std::countr_zero(mask);
      if (Matches(row + place, place, r) && onMatch(PointOf(place, r))) return true;
    }
    return false;
  }
#endif

  // Whether the candidate whose anchor byte is `at` (column x, stored row r)
  // reaches its count.
  bool Matches(const uint8_t* at, int64_t x, int64_t r) const {
    int64_t agreeing = 0;
    int64_t missesLeft = missesAllowed_;
    const auto prefix = static_cast<std::size_t>(needed_);
    for (std::size_t i = 0; i < prefix; ++i) {
      if (probes_[i].band.Holds(at[probes_[i].offset])) {
        if (++agreeing >= needed_) return true;
      } else if (missesLeft-- == 0) {
        return false;
      }
    }
    for (std::size_t i = prefix; i < probes_.size(); ++i) {
      const int64_t px = x + pattern_[i].dx, pr = r + pattern_[i].dy;
      if (px < 0 || px >= image_.width || pr < 0 || pr >= image_.height) return false;
      if (probes_[i].band.Holds(at[probes_[i].offset])) {
        if (++agreeing >= needed_) return true;
      } else if (missesLeft-- == 0) {
        return false;
      }
    }
    return false;
  }

  MatchPoint PointOf(int64_t x, int64_t r) const {
    return {static_cast<int32_t>(x), static_cast<int32_t>(image_.height - 1 - r)};
  }

  const ByteRows& image_;
  std::span<const PatternPoint> pattern_;
  Band anchor_;
  int32_t anchorValue_;
  int32_t tolerance_;
  int64_t needed_;
  int64_t missesAllowed_;
  std::vector<PointProbe> probes_;
};

// ---------------------------------------------------------------------------

ByteRows RowsOf(std::span<const uint8_t> pixels, int32_t width, int32_t height) {
  return PixelBytesRows(pixels, width, height).value_or(ByteRows{});
}

}  // namespace

MatchPoint SearchColourPattern(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                               std::span<const PatternPoint> pattern, int32_t anchorValue,
                               int32_t tolerance, int32_t percent) {
  const ByteRows image = RowsOf(pixels, width, height);
  return FirstMatch(FastSearch(image, pattern, anchorValue, tolerance, percent));
}

int32_t SearchAllColourPatterns(std::vector<MatchPoint>& matches, std::span<const uint8_t> pixels,
                                int32_t width, int32_t height,
                                std::span<const PatternPoint> pattern, int32_t anchorValue,
                                int32_t tolerance, int32_t percent) {
  matches.clear();
  const ByteRows image = RowsOf(pixels, width, height);
  return AllMatches(FastSearch(image, pattern, anchorValue, tolerance, percent), matches);
}

MatchPoint SearchColourPatternReference(std::span<const uint8_t> pixels, int32_t width,
                                        int32_t height, std::span<const PatternPoint> pattern,
                                        int32_t anchorValue, int32_t tolerance, int32_t percent) {
  return FirstMatch(
      ReferenceSearch(pixels, width, height, pattern, anchorValue, tolerance, percent));
}

int32_t SearchAllColourPatternsReference(std::vector<MatchPoint>& matches,
                                         std::span<const uint8_t> pixels, int32_t width,
                                         int32_t height, std::span<const PatternPoint> pattern,
                                         int32_t anchorValue, int32_t tolerance, int32_t percent) {
  matches.clear();
  return AllMatches(
      ReferenceSearch(pixels, width, height, pattern, anchorValue, tolerance, percent), matches);
}

}  // namespace yunfan

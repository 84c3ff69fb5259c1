#include "vision/colour_pattern_search.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>

#include "vision/band_scan.h"
#include "vision/byte_rows.h"
#include "vision/byte_search.h"
#include "vision/match_collect.h"
#include "vision/pattern_scan.h"

// How the search stays fast on screen captures: 64 places without the
// anchor's value are ruled out by one test. Where every point must agree, a
// candidate is examined only where two far points are near their own values
// too, which is tested sixteen places at a time. Candidates whose required
// points would fall outside the image are never tried, and a candidate is
// dropped as soon as too many points disagree for the count to be reached.

namespace yunfan {
namespace {

// ---------------------------------------------------------------------------
// The plain search: every candidate, every point, addressed as pixel bytes.

class ReferenceSearch {
 public:
  ReferenceSearch(const ByteRows& image, std::span<const PatternPoint> pattern, int32_t anchorValue,
                  int32_t tolerance, int32_t percent)
      : image_(image),
        pattern_(pattern),
        anchorValue_(anchorValue),
        tolerance_(tolerance),
        required_(RequiredPointCount(pattern.size(), percent)) {}

  // Calls onMatch(point) for each match in order until it returns true.
  template <typename OnMatch>
  void Run(const OnMatch& onMatch) const {
    ScanEveryPixel(image_, [&](int32_t x, int32_t y, uint8_t a) {
      return IsNear(a, anchorValue_, tolerance_) && PointsPass(x, y) && onMatch(Point{x, y});
    });
  }

 private:
  bool PointsPass(int32_t x, int32_t y) const {
    int64_t agreeing = 0;
    for (const PatternPoint& point : pattern_) {
      const int64_t px = int64_t{x} + point.dx, py = int64_t{y} - point.dy;
      if (px < 0 || px >= image_.width || py < 0 || py >= image_.height) return false;
      const uint8_t value = image_.row(static_cast<int32_t>(image_.height - 1 - py))[px];
      if (IsNear(value, point.value, tolerance_) && ++agreeing >= required_) return true;
    }
    return false;
  }

  const ByteRows& image_;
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

// The index of the point farthest from both the anchor and `other`,
// preferring points whose values no value near `avoid` can take: they are
// values of another kind than the anchor's (a button's face rather than its
// frame), which a chance place shows the less.
std::size_t FarthestDistinctPoint(std::span<const PatternPoint> points, const PatternPoint& other,
                                  std::span<const int32_t> avoid, int32_t tolerance) {
  return FarthestPoint(points, other, [&](const PatternPoint& p) {
    return std::ranges::all_of(avoid, [&](int32_t value) {
      return std::abs(int64_t{p.value} - value) > 2 * int64_t{tolerance};
    });
  });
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
        needed_(NeededPointCount(pattern.size(), percent)) {
    probes_.reserve(pattern.size());
    for (const PatternPoint& p : pattern)
      probes_.push_back({int64_t{p.dy} * image.stride + p.dx, Band::Near(p.value, tolerance)});
  }

  template <typename OnMatch>
  void Run(const OnMatch& onMatch) const {
    if (!CanMatch()) return;
    // Every accepted candidate examines the first `needed_` points, so those
    // whose prefix leaves the image fail anyway.
    OffsetBox box;
    box.Add(Prefix());
    ScanCandidates(image_, box, anchor_.range, MakeFilter(),
                   [&](const uint8_t* at, int64_t x, int64_t r) {
                     return Matches(at, x, r) && onMatch(PointOf(image_, x, r));
                   });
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
    // Where every point must agree, any of them may be tested first.
    if (needed_ == static_cast<int64_t>(pattern_.size())) {
      const std::array<int32_t, 1> anchorOnly = {anchorValue_};
      const std::size_t first = FarthestDistinctPoint(pattern_, {}, anchorOnly, tolerance_);
      const std::array<int32_t, 2> both = {anchorValue_, pattern_[first].value};
      const std::size_t second = FarthestDistinctPoint(pattern_, pattern_[first], both, tolerance_);
      filter.far = {probes_[first], probes_[second]};
    }
    return filter;
  }

  // Whether the candidate whose anchor byte is `at` (column x, stored row r)
  // reaches its count.
  bool Matches(const uint8_t* at, int64_t x, int64_t r) const {
    const auto agrees = [&](std::size_t i) { return probes_[i].band.Holds(at[probes_[i].offset]); };
    return ReachesCount(pattern_, needed_, image_, x, r, agrees);
  }

  const ByteRows& image_;
  std::span<const PatternPoint> pattern_;
  Band anchor_;
  int32_t anchorValue_;
  int32_t tolerance_;
  int64_t needed_;
  std::vector<PointProbe> probes_;
};

}  // namespace

std::optional<Point> SearchColourPattern(const ByteRows& image,
                                         std::span<const PatternPoint> pattern, int32_t anchorValue,
                                         int32_t tolerance, int32_t percent) {
  return FirstMatch(FastSearch(image, pattern, anchorValue, tolerance, percent));
}

int32_t SearchAllColourPatterns(const ByteRows& image, std::span<const PatternPoint> pattern,
                                int32_t anchorValue, int32_t tolerance, int32_t percent,
                                std::vector<Point>& matches) {
  matches.clear();
  return AllMatches(FastSearch(image, pattern, anchorValue, tolerance, percent), matches);
}

std::optional<Point> SearchColourPatternReference(const ByteRows& image,
                                                  std::span<const PatternPoint> pattern,
                                                  int32_t anchorValue, int32_t tolerance,
                                                  int32_t percent) {
  return FirstMatch(ReferenceSearch(image, pattern, anchorValue, tolerance, percent));
}

int32_t SearchAllColourPatternsReference(const ByteRows& image,
                                         std::span<const PatternPoint> pattern, int32_t anchorValue,
                                         int32_t tolerance, int32_t percent,
                                         std::vector<Point>& matches) {
  matches.clear();
  return AllMatches(ReferenceSearch(image, pattern, anchorValue, tolerance, percent), matches);
}

}  // namespace yunfan

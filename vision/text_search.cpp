#include "vision/text_search.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "vision/band_scan.h"
#include "vision/byte_search.h"
#include "vision/match_collect.h"
#include "vision/pattern_scan.h"
#include "vision/required_points.h"

// How the search stays fast on screen captures: 64 places without the
// anchor's value are ruled out by one test. Where a list must agree in every
// point, a candidate is examined only where one far foreground point is near
// the target too and the first background point differs from the anchor,
// which is tested sixteen places at a time. Candidates whose required points
// would fall outside the image are never tried, and a candidate is dropped as
// soon as too many points disagree for the required count to be reached.

namespace yunfan {
namespace {

// What tells the three searches apart.
struct SearchRule {
  int32_t anchorTolerance = 0;
  int32_t pointTolerance = 0;
  int32_t percent = 0;
  int32_t backgroundPercent = 0;
  bool emptyBackgroundAccepts = true;
};

SearchRule FirstOrAllRule(int32_t tolerance, int32_t percent, int32_t backgroundPercent) {
  return {tolerance, tolerance, percent, backgroundPercent, true};
}

constexpr SearchRule kExactRule{0, 0, 100, 100, false};

bool IsNear(uint8_t value, uint8_t other, int32_t tolerance) {
  return std::abs(int32_t{value} - int32_t{other}) <= tolerance;
}

// ---------------------------------------------------------------------------
// The plain search: every candidate, every point, addressed as pixel bytes.

class ReferenceSearch {
 public:
  ReferenceSearch(const ByteRows& image, const TextPatternView& pattern, uint8_t target,
                  const SearchRule& rule)
      : image_(image),
        pattern_(pattern),
        target_(target),
        rule_(rule),
        requiredForeground_(RequiredPointCount(pattern.foreground.size(), rule.percent)),
        requiredBackground_(RequiredPointCount(pattern.background.size(), rule.backgroundPercent)) {
  }

  // Calls onMatch(point) for each match in order until it returns true.
  template <typename OnMatch>
  void Run(const OnMatch& onMatch) const {
    ScanEveryPixel(image_, [&](int32_t x, int32_t y, uint8_t a) {
      return IsNear(a, target_, rule_.anchorTolerance) && ForegroundPasses(x, y, a) &&
             BackgroundPasses(x, y, a) && onMatch(Point{x, y});
    });
  }

 private:
  bool ForegroundPasses(int32_t x, int32_t y, uint8_t a) const {
    int64_t agreeing = 0;
    for (const PatternOffset& point : pattern_.foreground) {
      const auto value = PixelAt(int64_t{x} + point.dx, int64_t{y} - point.dy);
      if (!value) return false;
      if (IsNear(*value, a, rule_.pointTolerance) && ++agreeing >= requiredForeground_) return true;
    }
    return false;
  }

  bool BackgroundPasses(int32_t x, int32_t y, uint8_t a) const {
    if (pattern_.background.empty() && rule_.emptyBackgroundAccepts) return true;
    int64_t differing = 0;
    for (const PatternOffset& point : pattern_.background) {
      const auto value = PixelAt(int64_t{x} + point.dx, int64_t{y} - point.dy);
      if (!value) return false;
      if (*value != a && ++differing >= requiredBackground_) return true;
    }
    return false;
  }

  // Pixel (px, py), py counted from the top; none outside the image.
  std::optional<uint8_t> PixelAt(int64_t px, int64_t py) const {
    if (px < 0 || px >= image_.width || py < 0 || py >= image_.height) return std::nullopt;
    return image_.row(static_cast<int32_t>(image_.height - 1 - py))[px];
  }

  const ByteRows& image_;
  TextPatternView pattern_;
  uint8_t target_;
  SearchRule rule_;
  int64_t requiredForeground_;
  int64_t requiredBackground_;
};

// ---------------------------------------------------------------------------
// The fast search.

// One list of pattern points as the fast search walks it: byte offsets from
// the anchor's byte, and how many points, at least, every accepted candidate
// examines (the prefix, which is therefore known to lie inside the image).
class PointList {
 public:
  PointList(std::span<const PatternOffset> points, int64_t stride, int64_t needed)
      : points_(points),
        needed_(needed),
        missesAllowed_(static_cast<int64_t>(points.size()) - needed) {
    offsets_.reserve(points.size());
    for (const PatternOffset& p : points) offsets_.push_back(int64_t{p.dy} * stride + p.dx);
  }

  bool empty() const { return points_.empty(); }
  bool Reachable() const { return needed_ <= static_cast<int64_t>(points_.size()); }
  std::size_t PrefixSize() const { return static_cast<std::size_t>(needed_); }
  std::span<const PatternOffset> Prefix() const { return points_.first(PrefixSize()); }
  // Every point must agree: any one of them may be tested first.
  bool AllRequired() const { return missesAllowed_ == 0; }
  const PatternOffset& point(std::size_t i) const { return points_[i]; }
  int64_t offset(std::size_t i) const { return offsets_[i]; }

  // Whether the candidate whose anchor byte is `at` (column x, stored row r)
  // reaches its count, `agrees(value)` telling whether a point counts.
  template <typename Agrees>
  bool Reaches(const uint8_t* at, int64_t x, int64_t r, const ByteRows& image,
               const Agrees& agrees) const {
    const auto pointAgrees = [&](std::size_t i) { return agrees(at[offsets_[i]]); };
    return ReachesCount(points_, needed_, image, x, r, pointAgrees);
  }

 private:
  std::span<const PatternOffset> points_;
  std::vector<int64_t> offsets_;
  int64_t needed_;
  int64_t missesAllowed_;
};

// The test that picks the candidates worth examining: the anchor's value in
// band, optionally a foreground point in a band wide enough for any value
// near an anchor in band, optionally a background point that differs from
// the anchor.
struct CandidateFilter {
  ByteBand anchorBand;
  std::optional<std::array<int64_t, 2>> foregroundOffsets;
  ByteBand foregroundBand;
  std::optional<int64_t> backgroundOffset;

  bool Passes(const uint8_t* at) const {
    if (!InBand(at[0], anchorBand)) return false;
    if (foregroundOffsets && !(InBand(at[(*foregroundOffsets)[0]], foregroundBand) &&
                               InBand(at[(*foregroundOffsets)[1]], foregroundBand)))
      return false;
    return !backgroundOffset || at[*backgroundOffset] != at[0];
  }

#if defined(__SSE2__)
  // Bit i: place i of the sixteen from `at` passes.
  uint32_t Mask16(const uint8_t* at) const {
    __m128i pass = InBand16(at, anchorBand);
    if (foregroundOffsets) {
      pass = _mm_and_si128(pass, InBand16(at + (*foregroundOffsets)[0], foregroundBand));
      pass = _mm_and_si128(pass, InBand16(at + (*foregroundOffsets)[1], foregroundBand));
    }
    if (backgroundOffset) {
      const __m128i same = _mm_cmpeq_epi8(Load16(at + *backgroundOffset), Load16(at));
      pass = _mm_andnot_si128(same, pass);
    }
    return static_cast<uint32_t>(_mm_movemask_epi8(pass));
  }
#endif
};

class FastSearch {
 public:
  FastSearch(const ByteRows& image, const TextPatternView& pattern, uint8_t target,
             const SearchRule& rule)
      : image_(image),
        rule_(rule),
        foreground_(pattern.foreground, image.stride,
                    NeededPointCount(pattern.foreground.size(), rule.percent)),
        backgroundExamined_(!pattern.background.empty() || !rule.emptyBackgroundAccepts),
        background_(pattern.background, image.stride,
                    backgroundExamined_
                        ? NeededPointCount(pattern.background.size(), rule.backgroundPercent)
                        : 0),
        target_(target),
        anchorBand_(BandNear(target, rule.anchorTolerance)) {}

  template <typename OnMatch>
  void Run(const OnMatch& onMatch) const {
    if (!CanMatch()) return;
    OffsetBox box;
    box.Add(foreground_.Prefix());
    if (backgroundExamined_) box.Add(background_.Prefix());
    // Candidates whose examined points would leave the image fail anyway.
    ScanCandidates(image_, box, *anchorBand_, MakeFilter(),
                   [&](const uint8_t* at, int64_t x, int64_t r) {
                     return Matches(at, x, r) && onMatch(PointOf(image_, x, r));
                   });
  }

 private:
  bool CanMatch() const {
    return HoldsPixels(image_) && !foreground_.empty() && anchorBand_ &&
           rule_.pointTolerance >= 0 && foreground_.Reachable() &&
           (!backgroundExamined_ || background_.Reachable());
  }

  CandidateFilter MakeFilter() const {
    CandidateFilter filter{*anchorBand_, std::nullopt, {}, std::nullopt};
    if (foreground_.AllRequired()) {
      // Every foreground point is of the anchor's kind: none is preferred.
      const auto none = [](const PatternOffset&) { return false; };
      const std::size_t first = FarthestPoint(foreground_.Prefix(), {}, none);
      const std::size_t second =
          FarthestPoint(foreground_.Prefix(), foreground_.point(first), none);
      filter.foregroundOffsets = {foreground_.offset(first), foreground_.offset(second)};
      // A point near an anchor that is near the target is near the target
      // by both tolerances; beyond 255 every value is.
      const int64_t reach =
          std::min<int64_t>(int64_t{rule_.anchorTolerance} + rule_.pointTolerance, 255);
      filter.foregroundBand = *BandNear(target_, static_cast<int32_t>(reach));
    }
    if (backgroundExamined_ && background_.AllRequired())
      filter.backgroundOffset = background_.offset(0);
    return filter;
  }

  bool Matches(const uint8_t* at, int64_t x, int64_t r) const {
    const uint8_t a = *at;
    const int32_t tolerance = rule_.pointTolerance;
    const auto alike = [a, tolerance](uint8_t value) { return IsNear(value, a, tolerance); };
    if (!foreground_.Reaches(at, x, r, image_, alike)) return false;
    if (!backgroundExamined_) return true;
    return background_.Reaches(at, x, r, image_, [a](uint8_t value) { return value != a; });
  }

  const ByteRows& image_;
  SearchRule rule_;
  PointList foreground_;
  bool backgroundExamined_;
  PointList background_;
  uint8_t target_;
  std::optional<ByteBand> anchorBand_;
};

}  // namespace

std::optional<Point> SearchTextPattern(const ByteRows& image, const TextPatternView& pattern,
                                       uint8_t target, int32_t tolerance, int32_t percent) {
  return FirstMatch(
      FastSearch(image, pattern, target, FirstOrAllRule(tolerance, percent, percent)));
}

int32_t SearchAllTextPatterns(const ByteRows& image, const TextPatternView& pattern, uint8_t target,
                              int32_t tolerance, int32_t percent, int32_t backgroundPercent,
                              std::vector<Point>& matches) {
  matches.clear();
  const SearchRule rule = FirstOrAllRule(tolerance, percent, backgroundPercent);
  return AllMatches(FastSearch(image, pattern, target, rule), matches);
}

int32_t SearchTextPatternExact(const ByteRows& image, const TextPatternView& pattern,
                               uint8_t target, std::vector<Point>& matches) {
  matches.clear();
  return AllMatches(FastSearch(image, pattern, target, kExactRule), matches);
}

std::optional<Point> SearchTextPatternReference(const ByteRows& image,
                                                const TextPatternView& pattern, uint8_t target,
                                                int32_t tolerance, int32_t percent) {
  const SearchRule rule = FirstOrAllRule(tolerance, percent, percent);
  return FirstMatch(ReferenceSearch(image, pattern, target, rule));
}

int32_t SearchAllTextPatternsReference(const ByteRows& image, const TextPatternView& pattern,
                                       uint8_t target, int32_t tolerance, int32_t percent,
                                       int32_t backgroundPercent, std::vector<Point>& matches) {
  matches.clear();
  const SearchRule rule = FirstOrAllRule(tolerance, percent, backgroundPercent);
  return AllMatches(ReferenceSearch(image, pattern, target, rule), matches);
}

int32_t SearchTextPatternExactReference(const ByteRows& image, const TextPatternView& pattern,
                                        uint8_t target, std::vector<Point>& matches) {
  matches.clear();
  return AllMatches(ReferenceSearch(image, pattern, target, kExactRule), matches);
}

}  // namespace yunfan

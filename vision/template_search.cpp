#include "vision/template_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// How the search stays fast on screen captures: most places are rejected by
// looking at two template pixels only (the anchors), 64 places at a time;
// the few places that pass are tried on a third anchor and then compared row
// by row. The anchors are chosen per template so that screens rarely show
// them together: pixels of values rare in the template, far apart from each
// other.

namespace yunfan {
namespace {

// A template pixel looked at before all others, `row` rows above the
// template's bottom row and `column` columns right of its left edge.
struct Anchor {
  int32_t row = 0;
  int32_t column = 0;
  uint8_t value = 0;
};

using ValueCounts = std::array<int64_t, 256>;

ValueCounts CountValues(const ByteRows& templ) {
  ValueCounts counts{};
  for (int32_t r = 0; r < templ.height; ++r)
    for (int32_t c = 0; c < templ.width; ++c) ++counts[templ.row(r)[c]];
  return counts;
}

Anchor AnchorAt(const ByteRows& templ, int32_t row, int32_t column) {
  return {row, column, templ.row(row)[column]};
}

// How far apart two template pixels lie: the larger of the row and column
// distances.
int32_t Distance(const Anchor& a, const Anchor& b) {
  return std::max(std::abs(a.row - b.row), std::abs(a.column - b.column));
}

uint8_t CommonestValue(const ValueCounts& counts) {
  return static_cast<uint8_t>(std::ranges::max_element(counts) - counts.begin());
}

// The template's pixels, but for those of value `except`.
std::vector<Anchor> PixelsOf(const ByteRows& templ, std::optional<uint8_t> except) {
  std::vector<Anchor> pixels;
  for (int32_t r = 0; r < templ.height; ++r)
    for (int32_t c = 0; c < templ.width; ++c)
      if (templ.row(r)[c] != except) pixels.push_back(AnchorAt(templ, r, c));
  return pixels;
}

// The pixel to look at next: of a value rare in the template and far from
// the anchors chosen so far, as a place that shows one rare value by chance
// seldom shows another one far away too, while near pixels go together (an
// ink pixel beside an ink pixel). Lowest count / (1 + distance) wins.
std::optional<Anchor> NextAnchor(std::span<const Anchor> pixels, const ValueCounts& counts,
                                 std::span<const Anchor> chosen) {
  std::optional<Anchor> best;
  double bestScore = 0;
  for (const Anchor& pixel : pixels) {
    int32_t nearest = std::numeric_limits<int32_t>::max() - 1;
    for (const Anchor& a : chosen) nearest = std::min(nearest, Distance(a, pixel));
    if (nearest == 0) continue;  // already chosen
    const double score = static_cast<double>(counts[pixel.value]) / (1.0 + nearest);
    if (!best || score < bestScore) {
      best = pixel;
      bestScore = score;
    }
  }
  return best;
}

// Anchors are picked among pixels other than the template's commonest value
// (its fill, which a screen has plenty of), and among all pixels once those
// run out.
std::array<Anchor, 3> ChooseAnchors(const ByteRows& templ, const ValueCounts& counts) {
  const std::vector<Anchor> rarer = PixelsOf(templ, CommonestValue(counts));
  std::vector<Anchor> all;
  std::array<Anchor, 3> anchors;
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    const std::span<const Anchor> chosen(anchors.data(), i);
    auto next = NextAnchor(rarer, counts, chosen);
    if (!next && all.empty()) all = PixelsOf(templ, std::nullopt);
    if (!next) next = NextAnchor(all, counts, chosen);
    // A template of fewer pixels than anchors looks at some twice.
    anchors[i] = next.value_or(anchors[0]);
  }
  return anchors;
}

// Template rows in the order to compare them: the rows whose pixels are
// rarest in the template first, as a wrong place most likely fails there.
std::vector<int32_t> RowsRarestFirst(const ByteRows& templ, const ValueCounts& counts) {
  // Each pixel adds how many template pixels differ from it.
  const double pixelCount = static_cast<double>(templ.width) * templ.height;
  std::vector<double> rarity(static_cast<std::size_t>(templ.height), 0);
  for (int32_t r = 0; r < templ.height; ++r)
    for (int32_t c = 0; c < templ.width; ++c)
      rarity[r] += pixelCount - static_cast<double>(counts[templ.row(r)[c]]);
  std::vector<int32_t> order(static_cast<std::size_t>(templ.height));
  for (int32_t r = 0; r < templ.height; ++r) order[r] = r;
  std::ranges::stable_sort(order, [&](int32_t a, int32_t b) { return rarity[a] > rarity[b]; });
  return order;
}

#if defined(__SSE2__)
// Tests anchors for sixteen places at once: byte i of a load from an anchor's
// line is the image byte under that anchor for place i.
class AnchorTest {
 public:
  explicit AnchorTest(const std::array<Anchor, 3>& anchors)
      : first_(Splat(anchors[0].value)),
        second_(Splat(anchors[1].value)),
        third_(Splat(anchors[2].value)) {}

  // Bit i: the first two anchors hold for place i.
  uint32_t PairMask16(const uint8_t* first, const uint8_t* second) const {
    return MoveMask(Pair(first, second));
  }

  // The first x, going from `x` in steps of 64, at which the first two
  // anchors hold for any of the places x .. x + 63; or the first x at which
  // fewer than 64 places are left. Moving a mask out of a vector register
  // costs more than the compares, so four blocks share one move.
  int32_t SkipToPair64(const uint8_t* first, const uint8_t* second, int32_t x,
                       int32_t places) const {
    for (; places - x >= 64; x += 64) {
      const __m128i low =
          _mm_or_si128(Pair(first + x, second + x), Pair(first + x + 16, second + x + 16));
      const __m128i high = _mm_or_si128(Pair(first + x + 32, second + x + 32),
                                        Pair(first + x + 48, second + x + 48));
      if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) break;
    }
    return x;
  }

  // Bit i: the third anchor holds for place i.
  uint32_t ThirdMask16(const uint8_t* third) const { return MoveMask(Equal(third, third_)); }

 private:
  static __m128i Splat(uint8_t value) { return _mm_set1_epi8(static_cast<char>(value)); }

  static __m128i Equal(const uint8_t* p, __m128i value) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), value);
  }

  __m128i Pair(const uint8_t* first, const uint8_t* second) const {
    return _mm_and_si128(Equal(first, first_), Equal(second, second_));
  }

  static uint32_t MoveMask(__m128i bytes) {
    return static_cast<uint32_t>(_mm_movemask_epi8(bytes));
  }

  __m128i first_, second_, third_;
};
#else
class AnchorTest {
 public:
  explicit AnchorTest(const std::array<Anchor, 3>& anchors)
      : values_{anchors[0].value, anchors[1].value, anchors[2].value} {}

  uint32_t PairMask16(const uint8_t* first, const uint8_t* second) const {
    return Mask16(first, values_[0]) & Mask16(second, values_[1]);
  }

  int32_t SkipToPair64(const uint8_t* first, const uint8_t* second, int32_t x,
                       int32_t places) const {
    for (; places - x >= 64; x += 64)
      for (int32_t block = x; block < x + 64; block += 16)
        if (PairMask16(first + block, second + block) != 0) return x;
    return x;
  }

  uint32_t ThirdMask16(const uint8_t* third) const { return Mask16(third, values_[2]); }

 private:
  static uint32_t Mask16(const uint8_t* p, uint8_t value) {
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 16; ++i) mask |= static_cast<uint32_t>(p[i] == value) << i;
    return mask;
  }

  std::array<uint8_t, 3> values_;
};
#endif

// One template search: the views, the anchors and the row order.
class TemplateSearch {
 public:
  TemplateSearch(const ByteRows& image, const ByteRows& templ)
      : image_(image),
        templ_(templ),
        counts_(CountValues(templ)),
        anchors_(ChooseAnchors(templ, counts_)),
        test_(anchors_),
        rowOrder_(RowsRarestFirst(templ, counts_)),
        places_(image.width - templ.width + 1) {}

  // Calls onMatch(position) for each match in order until it returns true.
  template <typename OnMatch>
  void Run(const OnMatch& onMatch) const {
    for (int32_t r0 = 0; r0 + templ_.height <= image_.height; ++r0)
      if (ScanRow(r0, onMatch)) return;
  }

 private:
  // The places of one row: the template's bottom row on stored row r0.
  template <typename OnMatch>
  bool ScanRow(int32_t r0, const OnMatch& onMatch) const {
    const std::array<const uint8_t*, 3> at = {AnchorLine(r0, 0), AnchorLine(r0, 1),
                                              AnchorLine(r0, 2)};
    if (places_ < 16) return ScanNarrowRow(r0, at, onMatch);
    // Most places fail on the first two anchors already, which a tight loop
    // rules out 64 places at a time.
    int32_t x = test_.SkipToPair64(at[0], at[1], 0, places_);
    for (; places_ - x >= 64; x = test_.SkipToPair64(at[0], at[1], x + 64, places_))
      for (int32_t block = x; block < x + 64; block += 16)
        if (ScanBlock(r0, at, block, 0xFFFF, onMatch)) return true;
    for (; places_ - x >= 16; x += 16)
      if (ScanBlock(r0, at, x, 0xFFFF, onMatch)) return true;
    if (x == places_) return false;
    // The last places are covered by one more block that ends at the last
    // place, so no load reaches past the image's last pixel; the places it
    // shares with the block before are masked out.
    const int32_t last = places_ - 16;
    return ScanBlock(r0, at, last, 0xFFFFu << (x - last) & 0xFFFFu, onMatch);
  }

  // Sixteen places from column x; bit i of `fresh` says place x + i is new.
  template <typename OnMatch>
  bool ScanBlock(int32_t r0, const std::array<const uint8_t*, 3>& at, int32_t x, uint32_t fresh,
                 const OnMatch& onMatch) const {
    uint32_t mask = test_.PairMask16(at[0] + x, at[1] + x) & fresh;
    if (mask == 0) return false;
    mask &= test_.ThirdMask16(at[2] + x);
    for (; mask != 0; mask &= mask - 1) {
      const int32_t place = x + std::countr_zero(mask);
      if (FitsAt(r0, place) && onMatch(PositionOf(r0, place))) return true;
    }
    return false;
  }

  // Images hardly wider than the template: place by place.
  template <typename OnMatch>
  bool ScanNarrowRow(int32_t r0, const std::array<const uint8_t*, 3>& at,
                     const OnMatch& onMatch) const {
    for (int32_t x = 0; x < places_; ++x) {
      const bool anchorsHold = at[0][x] == anchors_[0].value && at[1][x] == anchors_[1].value &&
                               at[2][x] == anchors_[2].value;
      if (anchorsHold && FitsAt(r0, x) && onMatch(PositionOf(r0, x))) return true;
    }
    return false;
  }

  // The image byte under anchor i for the place at column 0 of row r0.
  const uint8_t* AnchorLine(int32_t r0, std::size_t i) const {
    return image_.row(r0 + anchors_[i].row) + anchors_[i].column;
  }

  bool FitsAt(int32_t r0, int32_t x) const {
    const auto width = static_cast<std::size_t>(templ_.width);
    for (const int32_t k : rowOrder_)
      if (std::memcmp(image_.row(r0 + k) + x, templ_.row(k), width) != 0) return false;
    return true;
  }

  // Stored rows count from the bottom; positions from the top.
  Point PositionOf(int32_t r0, int32_t x) const { return {x, image_.height - templ_.height - r0}; }

  const ByteRows& image_;
  const ByteRows& templ_;
  ValueCounts counts_;
  std::array<Anchor, 3> anchors_;
  AnchorTest test_;
  std::vector<int32_t> rowOrder_;
  int32_t places_;
};

bool CanHold(const ByteRows& image, const ByteRows& templ) {
  return HoldsPixels(image) && HoldsPixels(templ) && templ.width <= image.width &&
         templ.height <= image.height;
}

}  // namespace

std::optional<Point> FindFirstTemplate(const ByteRows& image, const ByteRows& templ) {
  if (!CanHold(image, templ)) return std::nullopt;
  std::optional<Point> first;
  TemplateSearch(image, templ).Run([&](const Point& position) {
    first = position;
    return true;
  });
  return first;
}

void FindAllTemplates(const ByteRows& image, const ByteRows& templ, std::vector<Point>& out) {
  if (!CanHold(image, templ)) return;
  TemplateSearch(image, templ).Run([&](const Point& position) {
    out.push_back(position);
    return false;
  });
}

namespace {

bool FitsAtReference(const ByteRows& image, const ByteRows& templ, int32_t r0, int32_t x0) {
  for (int32_t k = 0; k < templ.height; ++k)
    for (int32_t c = 0; c < templ.width; ++c)
      if (image.row(r0 + k)[x0 + c] != templ.row(k)[c]) return false;
  return true;
}

}  // namespace

void FindAllTemplatesReference(const ByteRows& image, const ByteRows& templ,
                               std::vector<Point>& out) {
  if (!CanHold(image, templ)) return;
  for (int32_t r0 = 0; r0 + templ.height <= image.height; ++r0)
    for (int32_t x0 = 0; x0 + templ.width <= image.width; ++x0)
      if (FitsAtReference(image, templ, r0, x0))
        out.push_back({x0, image.height - templ.height - r0});
}

std::optional<Point> FindFirstTemplateReference(const ByteRows& image, const ByteRows& templ) {
  if (!CanHold(image, templ)) return std::nullopt;
  for (int32_t r0 = 0; r0 + templ.height <= image.height; ++r0)
    for (int32_t x0 = 0; x0 + templ.width <= image.width; ++x0)
      if (FitsAtReference(image, templ, r0, x0)) return Point{x0, image.height - templ.height - r0};
  return std::nullopt;
}

}  // namespace yunfan

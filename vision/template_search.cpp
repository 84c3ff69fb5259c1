#include "vision/template_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Processors with AVX2 compare 32 bytes at a time in the walk's inner loop;
// the code for it is compiled for AVX2 alone and chosen when the processor
// has it.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define YF_TEMPLATE_SEARCH_AVX2 1
#include <immintrin.h>
#endif

// How the search stays fast on screen captures: most places are rejected by
// looking at a few template pixels only (the anchors), 64 places at a time;
// the few places that pass are tried on all three anchors and then compared
// row by row. The anchors are pixels of values that a small sample
// of the image rarely shows and the template has few of, far apart from each
// other.
//
// The places do not need a walk per row: the place with its bottom row on
// stored row r0 at column x has anchor i's image byte at line_i + r0 * stride
// + x, one offset for all anchors, so the places of every row form one run of
// offsets that is tested like a single long row. Offsets whose column holds
// no place (the columns right of the last place, and the padding) are tested
// too and dropped when they pass, which costs less than starting a walk per
// row, unless the places are a small part of each row.

namespace yunfan {
namespace {

// A template pixel, `row` rows above the template's bottom row and `column`
// columns right of its left edge.
struct Anchor {
  int32_t row = 0;
  int32_t column = 0;
  uint8_t value = 0;
};

// How often each value occurs among evenly spread pixels of the image.
struct ValueSample {
  std::array<int32_t, 256> counts{};
  int32_t size = 0;
};

constexpr int32_t kSampleRows = 32, kSampleColumns = 64;

// Up to 32 rows of up to 64 pixels each: enough to tell the values of text,
// panels and pictures apart, for little more than the cost of a call.
ValueSample SampleImage(const ByteRows& image) {
  const int32_t rows = std::min(image.height, kSampleRows);
  const int32_t columns = std::min(image.width, kSampleColumns);
  std::array<int32_t, kSampleColumns> columnAt{};
  for (int32_t j = 0; j < columns; ++j)
    columnAt[j] = static_cast<int32_t>(int64_t{j} * image.width / columns);
  // Neighbouring samples often share a value; counting them in four tables
  // keeps each increment from waiting on the one before.
  std::array<std::array<uint16_t, 256>, 4> tables{};
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* row = image.row(static_cast<int32_t>(int64_t{i} * image.height / rows));
    for (int32_t j = 0; j < columns; ++j) ++tables[j & 3][row[columnAt[j]]];
  }
  ValueSample sample;
  for (std::size_t v = 0; v < 256; ++v)
    sample.counts[v] = tables[0][v] + tables[1][v] + tables[2][v] + tables[3][v];
  sample.size = rows * columns;
  return sample;
}

// A template of more pixels than this has only every few rows looked at for
// anchors, so that choosing them stays cheap beside the search.
constexpr int64_t kTemplatePixelsLooked = 2048;
// Anchors come from this many of the template's values, the rarest.
constexpr std::size_t kAnchorValues = 16;

// How rare each value is for anchors: rarer the less often the image sample
// shows it and the fewer of the template's pixels have it.
using Rarity = std::array<int64_t, 256>;

// What anchors are chosen from that depends on the template alone: each
// value it holds, how many of the pixels looked at have it, and its first
// and last pixel in stored order (the lowest and the highest) and its
// leftmost and rightmost one, which lie farthest apart.
struct TemplateValue {
  uint8_t value = 0;
  int64_t count = 0;
  std::array<Anchor, 4> places;  // first, last, leftmost, rightmost
};
using TemplateValues = std::vector<TemplateValue>;

TemplateValues ValuesOf(const ByteRows& templ) {
  const int64_t pixels = int64_t{templ.width} * templ.height;
  const auto step = static_cast<int32_t>(std::min<int64_t>(
      templ.height, (pixels + kTemplatePixelsLooked - 1) / kTemplatePixelsLooked));
  // Only the entries of values seen are ever read, so the tables are not
  // cleared first.
  struct Place {
    int32_t row, column;
  };
  std::array<Place, 256> first, last, left, right;
  std::array<bool, 256> seen{};
  std::array<std::array<uint32_t, 256>, 4> counts{};  // four tables, as in SampleImage
  for (int32_t r = 0; r < templ.height; r += step) {
    const uint8_t* row = templ.row(r);
    for (int32_t c = 0; c < templ.width; ++c) {
      const uint8_t v = row[c];
      ++counts[c & 3][v];
      const Place place{r, c};
      if (!seen[v]) {
        seen[v] = true;
        first[v] = left[v] = right[v] = place;
      }
      last[v] = place;
      if (c < left[v].column) left[v] = place;
      if (c > right[v].column) right[v] = place;
    }
  }
  TemplateValues values;
  for (std::size_t v = 0; v < 256; ++v) {
    if (!seen[v]) continue;
    TemplateValue& entry = values.emplace_back();
    entry.value = static_cast<uint8_t>(v);
    entry.count = int64_t{counts[0][v]} + counts[1][v] + counts[2][v] + counts[3][v];
    std::size_t i = 0;
    for (const Place& place : {first[v], last[v], left[v], right[v]})
      entry.places[i++] = {place.row, place.column, entry.value};
  }
  return values;
}

// A pass searches the same pictures every time: their values are kept, with
// a copy of their rows, which tells a template again whatever memory it lies
// in. What is kept is bounded by its bytes, the least recently used going
// first: a caller searching for large pictures would otherwise keep a copy of
// each for the life of the process. A template too large for the whole bound
// is not kept at all; its values cost only a sample of its rows again.
class KeptTemplateValues {
 public:
  const TemplateValues& Of(const ByteRows& templ) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (Holds(*it, templ)) {
        std::rotate(kept_.begin(), it, it + 1);  // the latest first
        return kept_.front().values;
      }
    const auto width = static_cast<std::size_t>(templ.width);
    Kept entry{templ.width, templ.height, {}, ValuesOf(templ)};
    if (width * static_cast<std::size_t>(templ.height) + BytesOfValues(entry.values) >
        kKeptTemplateBytesAtMost) {
      unkept_ = std::move(entry.values);
      return unkept_;
    }
    entry.bytes.resize(width * static_cast<std::size_t>(templ.height));
    for (int32_t r = 0; r < templ.height; ++r)
      std::memcpy(entry.bytes.data() + width * static_cast<std::size_t>(r), templ.row(r), width);
    bytes_ += BytesOf(entry);
    kept_.insert(kept_.begin(), std::move(entry));
    while (kept_.size() > kKeptAtMost || bytes_ > kKeptTemplateBytesAtMost) {
      bytes_ -= BytesOf(kept_.back());
      kept_.pop_back();
    }
    return kept_.front().values;
  }

  std::size_t bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kKeptAtMost = 32;
  struct Kept {
    int32_t width, height;
    std::vector<uint8_t> bytes;  // the rows, unpadded
    TemplateValues values;
  };

  static std::size_t BytesOfValues(const TemplateValues& values) {
    return values.capacity() * sizeof(TemplateValue);
  }
  static std::size_t BytesOf(const Kept& kept) {
    return sizeof(Kept) + kept.bytes.capacity() + BytesOfValues(kept.values);
  }

  static bool Holds(const Kept& kept, const ByteRows& templ) {
    if (kept.width != templ.width || kept.height != templ.height) return false;
    const auto width = static_cast<std::size_t>(templ.width);
    for (int32_t r = 0; r < templ.height; ++r)
      if (std::memcmp(kept.bytes.data() + width * static_cast<std::size_t>(r), templ.row(r),
                      width) != 0)
        return false;
    return true;
  }

  std::vector<Kept> kept_;
  std::size_t bytes_ = 0;  // of every entry of kept_
  TemplateValues unkept_;  // the values of the last template too large to keep
};

// Threads search the same pictures, so one store serves them all, behind its
// lock. It is never destroyed: a search running while the process ends finds
// it whole (and MinGW frees a thread's thread_local storage before its
// destructors run, so it cannot be a thread's own).
struct KeptTemplateStore {
  std::mutex mutex;
  KeptTemplateValues values;
};

KeptTemplateStore& TheKeptTemplateStore() {
  static auto* const store = new KeptTemplateStore;
  return *store;
}

// The pixels anchors are chosen from: the places of the template's rarest
// values. Fills in the rarity of the template's values.
std::vector<Anchor> AnchorCandidates(const TemplateValues& values, const ValueSample& sample,
                                     Rarity& rarity) {
  std::vector<const TemplateValue*> order;
  order.reserve(values.size());
  for (const TemplateValue& entry : values) {
    rarity[entry.value] = (sample.counts[entry.value] + 1) * entry.count;
    order.push_back(&entry);
  }
  const std::size_t kept = std::min(order.size(), kAnchorValues);
  std::ranges::partial_sort(order, order.begin() + static_cast<std::ptrdiff_t>(kept),
                            [&](const TemplateValue* a, const TemplateValue* b) {
                              return rarity[a->value] < rarity[b->value];
                            });
  std::vector<Anchor> candidates;
  for (std::size_t i = 0; i < kept; ++i) {
    const std::size_t ofValue = candidates.size();
    for (const Anchor& place : order[i]->places) {
      const auto samePlace = [&](const Anchor& a) {
        return a.row == place.row && a.column == place.column;
      };
      if (std::none_of(candidates.begin() + static_cast<std::ptrdiff_t>(ofValue), candidates.end(),
                       samePlace))
        candidates.push_back(place);
    }
  }
  return candidates;
}

// The candidates from the kept values of the template.
std::vector<Anchor> KeptAnchorCandidates(const ByteRows& templ, const ValueSample& sample,
                                         Rarity& rarity) {
  KeptTemplateStore& store = TheKeptTemplateStore();
  std::lock_guard lock(store.mutex);
  return AnchorCandidates(store.values.Of(templ), sample, rarity);
}

// How far apart two template pixels lie: the larger of the row and column
// distances.
int64_t Distance(const Anchor& a, const Anchor& b) {
  return std::max(std::abs(int64_t{a.row} - b.row), std::abs(int64_t{a.column} - b.column));
}

// The pixel to look at next: of a rare value and far from the anchors chosen
// so far, as a place that shows one rare value by chance seldom shows
// another one far away too, while near pixels go together (an ink pixel
// beside an ink pixel). Lowest (rarity + 1) / (1 + distance) wins.
std::optional<Anchor> NextAnchor(std::span<const Anchor> candidates, const Rarity& rarity,
                                 std::span<const Anchor> chosen) {
  std::optional<Anchor> best;
  double bestScore = 0;
  for (const Anchor& pixel : candidates) {
    int64_t nearest = std::numeric_limits<int32_t>::max();
    for (const Anchor& a : chosen) nearest = std::min(nearest, Distance(a, pixel));
    if (nearest == 0) continue;  // already chosen
    const double score =
        static_cast<double>(rarity[pixel.value] + 1) / static_cast<double>(1 + nearest);
    if (!best || score < bestScore) {
      best = pixel;
      bestScore = score;
    }
  }
  return best;
}

// The anchors and how the walk uses them.
struct AnchorChoice {
  std::array<Anchor, 3> anchors;
  // The first anchor's value is so seldom seen in the image that the walk
  // looks at it alone, the others being tried where it holds.
  bool firstAlone = false;
};

AnchorChoice ChooseAnchors(const ByteRows& image, const ByteRows& templ) {
  const ValueSample sample = SampleImage(image);
  Rarity rarity;
  const std::vector<Anchor> candidates = KeptAnchorCandidates(templ, sample, rarity);
  AnchorChoice choice;
  for (std::size_t i = 0; i < choice.anchors.size(); ++i) {
    const std::span<const Anchor> chosen(choice.anchors.data(), i);
    // A template of fewer pixels than anchors looks at some twice.
    choice.anchors[i] = NextAnchor(candidates, rarity, chosen).value_or(choice.anchors[0]);
  }
  choice.firstAlone = int64_t{sample.counts[choice.anchors[0].value]} * 512 <= sample.size;
  return choice;
}

// Tests anchors for the places at offsets o .. o + 15: the image byte under
// anchor i for the place at offset o is lines[i][o].
#if defined(__SSE2__)
class AnchorTest {
 public:
  AnchorTest(const std::array<const uint8_t*, 3>& lines, const std::array<Anchor, 3>& anchors)
      : lines_(lines),
        bytes_{anchors[0].value, anchors[1].value, anchors[2].value},
        values_{Splat(bytes_[0]), Splat(bytes_[1]), Splat(bytes_[2])} {}

  // Whether all three anchors hold for the place at offset o.
  bool Holds(int64_t o) const {
    return lines_[0][o] == bytes_[0] && lines_[1][o] == bytes_[1] && lines_[2][o] == bytes_[2];
  }

  // Bit i: all three anchors hold for the place at offset o + i.
  uint32_t Mask16(int64_t o) const {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(Equal(0, o), Equal(1, o)), Equal(2, o))));
  }

  // The first o, going from `o` in steps of 64, at which the first
  // `Looked` anchors hold for any of the places o .. o + 63; or the first o
  // at which fewer than 64 places are left before `end`. Moving a mask out
  // of a vector register costs more than the compares, so four blocks share
  // one move.
  template <int Looked>
  int64_t Skip64(int64_t o, int64_t end) const {
    for (; end - o >= 64; o += 64) {
      const __m128i low = _mm_or_si128(Held<Looked>(o), Held<Looked>(o + 16));
      const __m128i high = _mm_or_si128(Held<Looked>(o + 32), Held<Looked>(o + 48));
      if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) break;
    }
    return o;
  }

 private:
  static __m128i Splat(uint8_t value) { return _mm_set1_epi8(static_cast<char>(value)); }

  __m128i Equal(std::size_t i, int64_t o) const {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines_[i] + o)),
                          values_[i]);
  }

  template <int Looked>
  __m128i Held(int64_t o) const {
    if constexpr (Looked == 1)
      return Equal(0, o);
    else
      return _mm_and_si128(Equal(0, o), Equal(1, o));
  }

  std::array<const uint8_t*, 3> lines_;
  std::array<uint8_t, 3> bytes_;
  __m128i values_[3];
};
#else
class AnchorTest {
 public:
  AnchorTest(const std::array<const uint8_t*, 3>& lines, const std::array<Anchor, 3>& anchors)
      : lines_(lines), values_{anchors[0].value, anchors[1].value, anchors[2].value} {}

  uint32_t Mask16(int64_t o) const {
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 16; ++i) mask |= static_cast<uint32_t>(Holds(o + i)) << i;
    return mask;
  }

  template <int Looked>
  int64_t Skip64(int64_t o, int64_t) const {
    return o;
  }

  bool Holds(int64_t o) const {
    return lines_[0][o] == values_[0] && lines_[1][o] == values_[1] && lines_[2][o] == values_[2];
  }

 private:
  std::array<const uint8_t*, 3> lines_;
  std::array<uint8_t, 3> values_;
};
#endif

#if defined(YF_TEMPLATE_SEARCH_AVX2)
__attribute__((target("avx2"))) inline __m256i Equal32(const uint8_t* p, __m256i value) {
  return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), value);
}

// AnchorTest::Skip64 with AVX2, which can also look at all three anchors:
// the image byte under anchor i for the place at offset o is lines[i][o].
template <int Looked>
__attribute__((target("avx2"))) int64_t Skip64Avx2(const std::array<const uint8_t*, 3>& lines,
                                                   const std::array<Anchor, 3>& anchors, int64_t o,
                                                   int64_t end) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(anchors[0].value));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(anchors[1].value));
  const __m256i third = _mm256_set1_epi8(static_cast<char>(anchors[2].value));
  for (; end - o >= 64; o += 64) {
    __m256i low = Equal32(lines[0] + o, first);
    __m256i high = Equal32(lines[0] + o + 32, first);
    if constexpr (Looked >= 2) {
      low = _mm256_and_si256(low, Equal32(lines[1] + o, second));
      high = _mm256_and_si256(high, Equal32(lines[1] + o + 32, second));
    }
    if constexpr (Looked >= 3) {
      low = _mm256_and_si256(low, Equal32(lines[2] + o, third));
      high = _mm256_and_si256(high, Equal32(lines[2] + o + 32, third));
    }
    if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) != 0) break;
  }
  return o;
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

std::atomic<bool> wideVectorsAllowed{true};

bool UseWideVectors() {
#if defined(YF_TEMPLATE_SEARCH_AVX2)
  return HasAvx2() && wideVectorsAllowed.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

// One template search: the views, the anchors and the walk over the places.
class TemplateSearch {
 public:
  TemplateSearch(const ByteRows& image, const ByteRows& templ)
      : TemplateSearch(image, templ, ChooseAnchors(image, templ)) {}

  // Calls onMatch(position) for each match in order until it returns true.
  template <typename OnMatch>
  void Run(const OnMatch& onMatch) const {
    if (firstAlone_)
      Walk<1>(onMatch);
    else
      Walk<2>(onMatch);
  }

 private:
  TemplateSearch(const ByteRows& image, const ByteRows& templ, const AnchorChoice& choice)
      : image_(image),
        templ_(templ),
        anchors_(choice.anchors),
        firstAlone_(choice.firstAlone),
        lines_(AnchorLines()),
        test_(lines_, anchors_),
        places_(image.width - templ.width + 1),
        placeRows_(image.height - templ.height + 1),
        wide_(UseWideVectors()) {}

  // The image byte under each anchor for the place at offset 0: the
  // template's bottom row on stored row 0, at column 0.
  std::array<const uint8_t*, 3> AnchorLines() const {
    std::array<const uint8_t*, 3> lines{};
    for (std::size_t i = 0; i < lines.size(); ++i)
      lines[i] = image_.row(anchors_[i].row) + anchors_[i].column;
    return lines;
  }

  // Where an offset lies: stored row r0 starts at offset rowStart.
  struct RowCursor {
    int64_t rowStart = 0;
    int32_t r0 = 0;
  };

  template <int Looked, typename OnMatch>
  void Walk(const OnMatch& onMatch) const {
    const int64_t stride = image_.stride;
    RowCursor cursor;
    // One run from the first place to the last one, when the places fill
    // at least half of each row; else a run per row.
    if (2 * int64_t{places_} >= stride) {
      WalkRun<Looked>(0, (placeRows_ - 1) * stride + places_, cursor, onMatch);
      return;
    }
    for (; cursor.r0 < placeRows_; ++cursor.r0, cursor.rowStart += stride)
      if (WalkRun<Looked>(cursor.rowStart, cursor.rowStart + places_, cursor, onMatch)) return;
  }

  // The places at offsets begin .. end - 1. Every load stays within them
  // (and the anchors' bytes of them), so nothing past the image's last
  // pixel is read.
  template <int Looked, typename OnMatch>
  bool WalkRun(int64_t begin, int64_t end, RowCursor& cursor, const OnMatch& onMatch) const {
    if (end - begin < 16) {
      for (int64_t o = begin; o < end; ++o)
        if (test_.Holds(o) && Try(o, cursor, onMatch)) return true;
      return false;
    }
    int64_t o = Skip64<Looked>(begin, end);
    for (; end - o >= 64; o = Skip64<Looked>(o + 64, end))
      for (int64_t block = o; block < o + 64; block += 16)
        if (TryBlock(block, 0xFFFF, cursor, onMatch)) return true;
    for (; end - o >= 16; o += 16)
      if (TryBlock(o, 0xFFFF, cursor, onMatch)) return true;
    if (o == end) return false;
    // The last places are covered by one more block that ends at the last
    // place; the places it shares with the block before are masked out.
    const int64_t last = end - 16;
    return TryBlock(last, 0xFFFFu << (o - last) & 0xFFFFu, cursor, onMatch);
  }

  template <int Looked>
  int64_t Skip64(int64_t o, int64_t end) const {
#if defined(YF_TEMPLATE_SEARCH_AVX2)
    // With AVX2 the third anchor costs less than the steps it spares the
    // walk from looking into.
    constexpr int kWideLooked = Looked == 1 ? 1 : 3;
    if (wide_) return Skip64Avx2<kWideLooked>(lines_, anchors_, o, end);
#endif
    return test_.template Skip64<Looked>(o, end);
  }

  // Sixteen places from offset o; bit i of `fresh` says place o + i is new.
  template <typename OnMatch>
  bool TryBlock(int64_t o, uint32_t fresh, RowCursor& cursor, const OnMatch& onMatch) const {
    for (uint32_t mask = test_.Mask16(o) & fresh; mask != 0; mask &= mask - 1)
      if (Try(o + std::countr_zero(mask), cursor, onMatch)) return true;
    return false;
  }

  // A place whose anchors all hold. Offsets only grow, so the cursor moves
  // forward a row at a time.
  template <typename OnMatch>
  bool Try(int64_t o, RowCursor& cursor, const OnMatch& onMatch) const {
    while (o - cursor.rowStart >= image_.stride) {
      cursor.rowStart += image_.stride;
      ++cursor.r0;
    }
    const auto x = static_cast<int32_t>(o - cursor.rowStart);
    return x < places_ && FitsAt(cursor.r0, x) && onMatch(PositionOf(cursor.r0, x));
  }

  // The first anchor's row first: it holds the pixel rarest in the image,
  // so a wrong place most likely fails there.
  bool FitsAt(int32_t r0, int32_t x) const {
    const int32_t first = anchors_[0].row;
    if (!RowFits(r0, x, first)) return false;
    for (int32_t k = 0; k < templ_.height; ++k)
      if (k != first && !RowFits(r0, x, k)) return false;
    return true;
  }

  bool RowFits(int32_t r0, int32_t x, int32_t k) const {
    return std::memcmp(image_.row(r0 + k) + x, templ_.row(k),
                       static_cast<std::size_t>(templ_.width)) == 0;
  }

  // Stored rows count from the bottom; positions from the top.
  Point PositionOf(int32_t r0, int32_t x) const { return {x, image_.height - templ_.height - r0}; }

  const ByteRows& image_;
  const ByteRows& templ_;
  std::array<Anchor, 3> anchors_;
  bool firstAlone_;
  std::array<const uint8_t*, 3> lines_;
  AnchorTest test_;
  int32_t places_;
  int32_t placeRows_;
  [[maybe_unused]] bool wide_;  // AVX2 for the walk's inner loop
};

bool CanHold(const ByteRows& image, const ByteRows& templ) {
  return HoldsPixels(image) && HoldsPixels(templ) && templ.width <= image.width &&
         templ.height <= image.height;
}

}  // namespace

std::size_t KeptTemplateBytes() {
  KeptTemplateStore& store = TheKeptTemplateStore();
  std::lock_guard lock(store.mutex);
  return store.values.bytes();
}

void AllowWideVectorsInTemplateSearch(bool allowed) {
  wideVectorsAllowed.store(allowed, std::memory_order_relaxed);
}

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

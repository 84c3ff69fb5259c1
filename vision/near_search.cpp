#include "vision/near_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Processors with AVX2 look for the anchors' colours eight pixels at a time;
// that code is compiled for AVX2 alone and chosen when the processor has it.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define YF_NEAR_SEARCH_AVX2 1
#include <immintrin.h>
#endif

// How the search stays fast. A place with at most `most` unlike pixels has,
// among any K of the picture's pixels, at least K - most alike ones. So the
// search picks K > most picture pixels (the anchors) whose colours the image
// rarely shows, walks the image once looking only for pixels that could be
// alike one of them (a few colour boxes tested four pixels at a time), and
// lets each such pixel vote for the places that would put an alike anchor on
// it. Only a place with at least K - most votes is compared pixel by pixel.
// Nothing that counts can be missed: every alike anchor of a place lies in a
// box and gives its vote. When the picture's colours are common in the image
// the votes would cost more than comparing, and every place is compared,
// each stopping as soon as more than `most` pixels are unlike.

namespace yunfan {
namespace {

// Blue, green and red of a pixel in the low three bytes; the fourth is 0.
using Colour = uint32_t;

Colour ColourAt(const uint8_t* pixel) {
  return Colour{pixel[0]} | Colour{pixel[1]} << 8 | Colour{pixel[2]} << 16;
}

int32_t Channel(Colour colour, int32_t i) { return static_cast<int32_t>(colour >> (8 * i) & 0xFF); }

bool Alike(Colour a, Colour b, int32_t tolerance) {
  for (int32_t i = 0; i < 3; ++i)
    if (std::abs(Channel(a, i) - Channel(b, i)) > tolerance) return false;
  return true;
}

bool ViewHoldsPixels(const BgraView& view) {
  return view.first != nullptr && view.width > 0 && view.height > 0 &&
         std::abs(view.stride) >= int64_t{view.width} * 4;
}

bool OptionsInRange(const NearOptions& options) {
  return options.tolerance >= 0 && options.tolerance <= kMostNearTolerance &&
         options.sharePercent >= 0.0 && options.sharePercent <= kMostNearSharePercent &&
         !options.scalePercents.empty() &&
         std::ranges::all_of(options.scalePercents, [](int32_t percent) {
           return percent >= kLeastNearScalePercent && percent <= kMostNearScalePercent;
         });
}

// One size of the picture, as the searches compare it.
struct Sized {
  int32_t scalePercent = 100;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Colour> colours;  // rows top-down
  int64_t most = 0;             // MostUnlike of its pixels

  int64_t pixels() const { return int64_t{width} * height; }
  Colour at(int32_t x, int32_t y) const {
    return colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
};

Sized SizedOf(const BgraView& picture, int32_t percent, double sharePercent) {
  const BgraImage scaled = ScalePictureBilinear(picture, percent);
  Sized sized{percent, scaled.width, scaled.height, {}, 0};
  sized.colours.reserve(static_cast<std::size_t>(sized.pixels()));
  for (int32_t y = 0; y < scaled.height; ++y)
    for (int32_t x = 0; x < scaled.width; ++x)
      sized.colours.push_back(ColourAt(scaled.row(y) + 4 * x));
  sized.most = MostUnlike(sized.pixels(), sharePercent);
  return sized;
}

// Why a picture of this size would be found on a plain area, or "".
std::string PlainRefusal(const Sized& sized, const NearOptions& options) {
  std::vector<Colour> sorted = sized.colours;
  std::ranges::sort(sorted);
  // The most common colour; of equally common ones the lowest value.
  Colour common = sorted.front();
  std::size_t commonCount = 0;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > commonCount) {
      common = sorted[i];
      commonCount = j - i;
    }
    i = j;
  }
  const auto unlike = std::ranges::count_if(
      sized.colours, [&](Colour c) { return !Alike(c, common, options.tolerance); });
  if (unlike > sized.most) {
    return "";
  }
  char text[320];
  std::snprintf(
      text, sizeof text,
      "a plain picture: only %lld of its %lld pixels%s are unlike its most common "
      "colour #%02X%02X%02X (red, green, blue) within tolerance %d, and a share of "
      "%g %% lets %lld be unlike, so a plain area of that colour would be found",
      static_cast<long long>(unlike), static_cast<long long>(sized.pixels()),
      sized.scalePercent == 100 ? "" : (" at " + std::to_string(sized.scalePercent) + " %").c_str(),
      Channel(common, 2), Channel(common, 1), Channel(common, 0), options.tolerance,
      options.sharePercent, static_cast<long long>(sized.most));
  return text;
}

// ---------------------------------------------------------------------------
// Comparing a place pixel by pixel.

// How many picture pixels are unlike the image's with the picture's top-left
// pixel at (x, y); once more than `stopAbove` are, stops and gives a count
// above it.
class PlaceCompare {
 public:
  PlaceCompare(const BgraView& image, const Sized& sized, int32_t tolerance)
      : image_(image), sized_(sized), tolerance_(tolerance) {
#if defined(__SSE2__)
    // The fourth byte's difference is let through: it never counts.
    const int32_t t = tolerance;
    over_ = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(t * 0x10101)));
#endif
  }

  int64_t Unlike(int32_t x, int32_t y, int64_t stopAbove) const {
    int64_t unlike = 0;
    for (int32_t r = 0; r < sized_.height; ++r) {
      unlike += RowUnlike(
          image_.row(y + r) + 4 * static_cast<std::ptrdiff_t>(x),
          &sized_.colours[static_cast<std::size_t>(r) * static_cast<std::size_t>(sized_.width)]);
      if (unlike > stopAbove) break;
    }
    return unlike;
  }

 private:
  int64_t RowUnlike(const uint8_t* pixels, const Colour* colours) const {
    int32_t c = 0;
    int64_t unlike = 0;
#if defined(__SSE2__)
    for (; c + 4 <= sized_.width; c += 4) {
      const __m128i seen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * c));
      const __m128i drawn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + c));
      const __m128i apart = _mm_or_si128(_mm_subs_epu8(seen, drawn), _mm_subs_epu8(drawn, seen));
      const __m128i beyond = _mm_subs_epu8(apart, over_);
      const int alike =
          _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(beyond, _mm_setzero_si128())));
      unlike += 4 - std::popcount(static_cast<uint32_t>(alike));
    }
#endif
    for (; c < sized_.width; ++c)
      unlike += Alike(ColourAt(pixels + 4 * c), colours[c], tolerance_) ? 0 : 1;
    return unlike;
  }

  const BgraView& image_;
  const Sized& sized_;
  int32_t tolerance_;
#if defined(__SSE2__)
  __m128i over_;
#endif
};

// ---------------------------------------------------------------------------
// Choosing the anchors.

// How often colours occur among evenly spread pixels of the image, counted
// in cubes of 16 values a side, with sums from the origin so that the pixels
// of any box of whole cubes are counted at once.
class ImageSample {
 public:
  explicit ImageSample(const BgraView& image) {
    const int32_t rows = std::min(image.height, 32);
    const int32_t columns = std::min(image.width, 64);
    for (int32_t i = 0; i < rows; ++i) {
      const uint8_t* row = image.row(static_cast<int32_t>(int64_t{i} * image.height / rows));
      for (int32_t j = 0; j < columns; ++j) {
        const uint8_t* pixel = row + 4 * (int64_t{j} * image.width / columns);
        ++sums_[Index(pixel[0] / 16 + 1, pixel[1] / 16 + 1, pixel[2] / 16 + 1)];
      }
    }
    size_ = rows * columns;
    for (int32_t axis = 0; axis < 3; ++axis)
      for (int32_t b = 1; b <= 16; ++b)
        for (int32_t g = 1; g <= 16; ++g)
          for (int32_t r = 1; r <= 16; ++r) {
            const int32_t before[3] = {b - (axis == 0), g - (axis == 1), r - (axis == 2)};
            sums_[Index(b, g, r)] += sums_[Index(before[0], before[1], before[2])];
          }
  }

  int32_t size() const { return size_; }

  // The sampled pixels whose every channel lies within [low, high] rounded
  // out to whole cubes.
  int32_t Within(const std::array<int32_t, 3>& low, const std::array<int32_t, 3>& high) const {
    int32_t from[3], to[3];
    for (int32_t i = 0; i < 3; ++i) {
      from[i] = low[i] / 16;
      to[i] = high[i] / 16 + 1;
    }
    int32_t count = 0;
    for (int32_t corner = 0; corner < 8; ++corner) {
      const int32_t b = corner & 1 ? to[0] : from[0];
      const int32_t g = corner & 2 ? to[1] : from[1];
      const int32_t r = corner & 4 ? to[2] : from[2];
      // Inclusion and exclusion: a corner with an even number of low ends
      // adds, an odd number takes away.
      const bool adds = std::popcount(static_cast<uint32_t>(corner)) % 2 == 1;
      count += (adds ? 1 : -1) * sums_[Index(b, g, r)];
    }
    return count;
  }

 private:
  static std::size_t Index(int32_t b, int32_t g, int32_t r) {
    return static_cast<std::size_t>((b * 17 + g) * 17 + r);
  }

  std::array<int32_t, 17 * 17 * 17> sums_{};
  int32_t size_ = 0;
};

// A box of colours the walk looks for, and the anchors whose alike colours
// all lie in it.
struct AnchorBox {
  std::array<int32_t, 3> low{}, high{};  // inclusive, per channel (blue, green, red)
  struct Anchor {
    int32_t row, column;
    Colour colour;
  };
  std::vector<Anchor> anchors;  // in the order of their colours
  // The anchors' colours, each once: a pixel found is compared with each
  // and votes for the anchors of the colours it is alike.
  struct Shade {
    Colour colour;
    std::size_t first, end;  // its anchors
  };
  std::vector<Shade> shades;
  double hitRate = 0;  // the share of the image estimated to lie in the box

  // The box drawn tight around the anchors' colours, and their shades.
  void Tighten(int32_t tolerance) {
    std::ranges::sort(anchors, {}, &Anchor::colour);
    for (int32_t i = 0; i < 3; ++i) {
      low[i] = 255;
      high[i] = 0;
    }
    for (std::size_t a = 0; a < anchors.size(); ++a) {
      const Colour colour = anchors[a].colour;
      if (shades.empty() || shades.back().colour != colour) shades.push_back({colour, a, a});
      shades.back().end = a + 1;
      for (int32_t i = 0; i < 3; ++i) {
        low[i] = std::min(low[i], Channel(colour, i));
        high[i] = std::max(high[i], Channel(colour, i));
      }
    }
    for (int32_t i = 0; i < 3; ++i) {
      low[i] = std::max(0, low[i] - tolerance);
      high[i] = std::min(255, high[i] + tolerance);
    }
  }

  bool Holds(Colour c) const {
    for (int32_t i = 0; i < 3; ++i)
      if (Channel(c, i) < low[i] || Channel(c, i) > high[i]) return false;
    return true;
  }
};

// The anchors grouped in at most this many boxes, and at most this many
// anchors: votes are counted in 16 bits.
constexpr std::size_t kMostBoxes = 3;
constexpr int64_t kMostAnchors = 0xFFFF;

// The walk may look at every row of the image or only at every second, third
// or fourth: a place then sees only the anchors on the rows of the picture
// that fall on rows looked at, and those of each such class of rows must be
// more than the most unlike pixels.
constexpr int32_t kMostRowStep = 4;

struct AnchorPlan {
  std::vector<AnchorBox> boxes;
  int32_t rowStep = 1;
  // The anchors on the picture rows r with r % rowStep == i.
  std::array<int64_t, kMostRowStep> anchorsOfRows{};
  double cost = std::numeric_limits<double>::infinity();  // estimated, per place

  int64_t FewestAnchorsOfRows() const {
    return *std::min_element(anchorsOfRows.begin(), anchorsOfRows.begin() + rowStep);
  }
};

// A cube of colours `side` values wide that some of the picture's pixels
// have, and how often the image shows a colour alike one in it.
struct ColourCube {
  int32_t index = 0;
  int64_t pixels = 0;
  double rate = 0;
};

struct CubeSplit {
  int32_t side = 16;
  std::vector<int32_t> cubeOfPixel;  // in the order of the picture's pixels
  std::vector<ColourCube> cubes;     // least seen for the pixels they hold first
};

CubeSplit SplitIntoCubes(const Sized& sized, int32_t tolerance, const ImageSample& sample,
                         int32_t side) {
  CubeSplit split;
  split.side = side;
  const int32_t perAxis = 256 / side;
  split.cubeOfPixel.reserve(sized.colours.size());
  for (const Colour c : sized.colours)
    split.cubeOfPixel.push_back((Channel(c, 0) / side * perAxis + Channel(c, 1) / side) * perAxis +
                                Channel(c, 2) / side);
  std::vector<int32_t> sorted = split.cubeOfPixel;
  std::ranges::sort(sorted);
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    const int32_t at[3] = {sorted[i] / (perAxis * perAxis), sorted[i] / perAxis % perAxis,
                           sorted[i] % perAxis};
    std::array<int32_t, 3> low{}, high{};
    for (int32_t a = 0; a < 3; ++a) {
      low[a] = std::max(0, at[a] * side - tolerance);
      high[a] = std::min(255, at[a] * side + side - 1 + tolerance);
    }
    const double rate =
        (sample.Within(low, high) + 0.5) / static_cast<double>(std::max(sample.size(), 1));
    split.cubes.push_back({sorted[i], static_cast<int64_t>(j - i), rate});
    i = j;
  }
  std::ranges::sort(split.cubes, [](const ColourCube& a, const ColourCube& b) {
    return a.rate * static_cast<double>(b.pixels) < b.rate * static_cast<double>(a.pixels);
  });
  return split;
}

// The anchors from the cubes least seen for the pixels they hold, every pixel
// of a cube taken, until each class of rows of `rowStep` holds more than
// `most`. None when kMostBoxes cubes hold too few.
AnchorPlan PlanAnchors(const Sized& sized, int32_t tolerance, const CubeSplit& split,
                       int32_t rowStep, int64_t most) {
  AnchorPlan plan;
  plan.rowStep = rowStep;
  int64_t anchors = 0;
  double votes = 0;
  for (const ColourCube& cube : split.cubes) {
    if (plan.boxes.size() == kMostBoxes || plan.FewestAnchorsOfRows() > most) break;
    if (anchors + cube.pixels > kMostAnchors) break;
    AnchorBox& box = plan.boxes.emplace_back();
    std::size_t i = 0;
    for (int32_t y = 0; y < sized.height; ++y)
      for (int32_t x = 0; x < sized.width; ++x, ++i)
        if (split.cubeOfPixel[i] == cube.index) {
          box.anchors.push_back({y, x, sized.colours[i]});
          ++plan.anchorsOfRows[static_cast<std::size_t>(y % rowStep)];
        }
    box.Tighten(tolerance);
    box.hitRate = cube.rate;
    anchors += cube.pixels;
    votes += cube.rate * static_cast<double>(cube.pixels);
  }
  if (plan.FewestAnchorsOfRows() <= most) return {};
  // A box costs about half an operation a pixel to look for, a pixel found
  // a few for each of its anchors; rows not looked at cost nothing.
  plan.cost = (0.5 * static_cast<double>(plan.boxes.size()) + 4.0 * votes) / rowStep;
  return plan;
}

// ---------------------------------------------------------------------------
// Looking for pixels in the anchors' boxes.

// A box as the vector code tests it: a pixel lies in the box when each byte
// less the low end (wrapping) is at most the span; the fourth byte's low end
// is 0 and its span 255, so it always is.
struct BoxBytes {
  uint32_t low = 0, span = 0;
};

BoxBytes BoxBytesOf(const AnchorBox& box) {
  BoxBytes bytes;
  for (int32_t i = 0; i < 3; ++i) {
    bytes.low |= static_cast<uint32_t>(box.low[i]) << (8 * i);
    bytes.span |= static_cast<uint32_t>(box.high[i] - box.low[i]) << (8 * i);
  }
  bytes.span |= 0xFF000000u;
  return bytes;
}

// Where the blocks of a row were looked at: blocks of `size` pixels from
// column 0 up to `end`; the pixels from `end` on are left to the caller.
struct BlockRun {
  int32_t size = 1;
  int32_t end = 0;
};

#if defined(__SSE2__)
template <std::size_t Boxes>
BlockRun BlocksInBoxesSse2(const uint8_t* row, int32_t width, const BoxBytes* boxes,
                           std::vector<int32_t>& blocks) {
  __m128i lows[Boxes], spans[Boxes];
  for (std::size_t b = 0; b < Boxes; ++b) {
    lows[b] = _mm_set1_epi32(static_cast<int32_t>(boxes[b].low));
    spans[b] = _mm_set1_epi32(static_cast<int32_t>(boxes[b].span));
  }
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  // A pixel is in a box when all four bytes of its difference are 0; the
  // least difference over the block's pixels in each lane is 0 when any is.
  // SSE2 has no 32-bit minimum, so each box's lanes are compared.
  for (; x + 16 <= width; x += 16) {
    __m128i in = zero;
    for (int32_t v = 0; v < 4; ++v) {
      const __m128i pixels =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * (x + 4 * v)));
      for (std::size_t b = 0; b < Boxes; ++b)
        in = _mm_or_si128(
            in, _mm_cmpeq_epi32(_mm_subs_epu8(_mm_sub_epi8(pixels, lows[b]), spans[b]), zero));
    }
    if (_mm_movemask_epi8(in) != 0) blocks.push_back(x);
  }
  return {16, x};
}
#endif

#if defined(YF_NEAR_SEARCH_AVX2)
template <std::size_t Boxes>
__attribute__((target("avx2"))) BlockRun BlocksInBoxesAvx2(const uint8_t* row, int32_t width,
                                                           const BoxBytes* boxes,
                                                           std::vector<int32_t>& blocks) {
  __m256i lows[Boxes], spans[Boxes];
  for (std::size_t b = 0; b < Boxes; ++b) {
    lows[b] = _mm256_set1_epi32(static_cast<int32_t>(boxes[b].low));
    spans[b] = _mm256_set1_epi32(static_cast<int32_t>(boxes[b].span));
  }
  const __m256i zero = _mm256_setzero_si256();
  int32_t x = 0;
  // A pixel is in a box when all four bytes of its difference are 0: the
  // least difference over the block's pixels in each lane is 0 when any is,
  // so one comparison serves the block.
  for (; x + 32 <= width; x += 32) {
    __m256i least = _mm256_set1_epi32(-1);
    for (int32_t v = 0; v < 4; ++v) {
      const __m256i pixels =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * (x + 8 * v)));
      for (std::size_t b = 0; b < Boxes; ++b)
        least =
            _mm256_min_epu32(least, _mm256_subs_epu8(_mm256_sub_epi8(pixels, lows[b]), spans[b]));
    }
    const __m256i in = _mm256_cmpeq_epi32(least, zero);
    if (!_mm256_testz_si256(in, in)) blocks.push_back(x);
  }
  return {32, x};
}

bool NearSearchHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

// Appends to `blocks` the first column of each block of the row that holds a
// pixel in any of the boxes (one to kMostBoxes of them).
BlockRun BlocksInBoxes(const uint8_t* row, int32_t width, const std::vector<BoxBytes>& boxes,
                       std::vector<int32_t>& blocks) {
#if defined(YF_NEAR_SEARCH_AVX2)
  if (NearSearchHasAvx2()) {
    switch (boxes.size()) {
      case 1:
        return BlocksInBoxesAvx2<1>(row, width, boxes.data(), blocks);
      case 2:
        return BlocksInBoxesAvx2<2>(row, width, boxes.data(), blocks);
      default:
        return BlocksInBoxesAvx2<3>(row, width, boxes.data(), blocks);
    }
  }
#endif
#if defined(__SSE2__)
  switch (boxes.size()) {
    case 1:
      return BlocksInBoxesSse2<1>(row, width, boxes.data(), blocks);
    case 2:
      return BlocksInBoxesSse2<2>(row, width, boxes.data(), blocks);
    default:
      return BlocksInBoxesSse2<3>(row, width, boxes.data(), blocks);
  }
#else
  (void)row;
  (void)width;
  (void)boxes;
  (void)blocks;
  return {1, 0};
#endif
}

// ---------------------------------------------------------------------------
// The walk over the places of one size.

// Places are visited with the bottom row first, left to right; onPlace(place,
// unlike) gives the most unlike pixels a later place may have to be of use,
// below 0 when none is.
class SizedSearch {
 public:
  SizedSearch(const BgraView& image, const Sized& sized, int32_t tolerance,
              const ImageSample& sample)
      : image_(image),
        sized_(sized),
        tolerance_(tolerance),
        compare_(image, sized, tolerance),
        placesWide_(image.width - sized.width + 1),
        placeRows_(image.height - sized.height + 1) {
    // Comparing a place costs about an operation for each pixel looked at,
    // and a place that does not count is left after most + 1 of them at best.
    const double comparing =
        2.0 + 1.5 * static_cast<double>(std::min(sized.most + 1, sized.pixels()));
    for (const int32_t side : {16, 32}) {
      const CubeSplit split = SplitIntoCubes(sized, tolerance, sample, side);
      for (int32_t rowStep = 1; rowStep <= std::min(kMostRowStep, sized.height); ++rowStep) {
        AnchorPlan plan = PlanAnchors(sized, tolerance, split, rowStep, sized.most);
        if (plan.cost < comparing && plan.cost < plan_.cost) plan_ = std::move(plan);
      }
    }
    for (const AnchorBox& box : plan_.boxes) boxBytes_.push_back(BoxBytesOf(box));
  }

  template <typename OnPlace>
  void Run(int64_t most, const OnPlace& onPlace) const {
    if (plan_.boxes.empty())
      CompareEveryPlace(most, onPlace);
    else if (*std::max_element(plan_.anchorsOfRows.begin(), plan_.anchorsOfRows.end()) <= 0xFF)
      Vote<uint8_t>(most, onPlace);
    else
      Vote<uint16_t>(most, onPlace);
  }

 private:
  template <typename OnPlace>
  void CompareEveryPlace(int64_t most, const OnPlace& onPlace) const {
    for (int32_t y = placeRows_ - 1; y >= 0; --y)
      for (int32_t x = 0; x < placesWide_; ++x) {
        const int64_t unlike = compare_.Unlike(x, y, most);
        if (unlike <= most) {
          most = onPlace(Point{x, y}, unlike);
          if (most < 0) return;
        }
      }
  }

  // The image rows from the bottom up: a place's votes all come from its own
  // rows, so once the walk has passed a place's top row its votes are all
  // in. Votes are kept for the rows of places the picture's height spans,
  // each counted in a `Count` (the most any place can have fits).
  template <typename Count, typename OnPlace>
  void Vote(int64_t most, const OnPlace& onPlace) const {
    const auto wide = static_cast<std::size_t>(placesWide_);
    const auto rows = static_cast<std::size_t>(sized_.height);
    const int32_t step = plan_.rowStep;
    std::vector<Count> votes(wide * rows);
    // The columns of each line that hold votes: [first, end).
    std::vector<std::pair<int32_t, int32_t>> voted(rows, {placesWide_, 0});
    std::vector<int32_t> blocks;
    std::vector<std::pair<int32_t, Colour>> found;
    for (int32_t y = image_.height - 1; y >= 0; --y) {
      found.clear();
      if (y % step == 0) FindInBoxes(image_.row(y), blocks, found);
      for (const auto& [x, colour] : found)
        for (const AnchorBox& box : plan_.boxes) {
          if (!box.Holds(colour)) continue;
          for (const AnchorBox::Shade& shade : box.shades) {
            if (!Alike(colour, shade.colour, tolerance_)) continue;
            for (std::size_t a = shade.first; a < shade.end; ++a) {
              const AnchorBox::Anchor& anchor = box.anchors[a];
              const int32_t px = x - anchor.column, py = y - anchor.row;
              if (px < 0 || px >= placesWide_ || py < 0 || py >= placeRows_) continue;
              const std::size_t line = static_cast<std::size_t>(py) % rows;
              ++votes[line * wide + static_cast<std::size_t>(px)];
              voted[line].first = std::min(voted[line].first, px);
              voted[line].second = std::max(voted[line].second, px + 1);
            }
          }
        }
      if (y >= placeRows_) continue;
      const std::size_t line = static_cast<std::size_t>(y) % rows;
      Count* lineVotes = votes.data() + line * wide;
      // The rows looked at put the anchors of picture rows r with
      // (y + r) % step == 0 on this line's places.
      const int64_t seen = plan_.anchorsOfRows[static_cast<std::size_t>((step - y % step) % step)];
      for (int32_t x = voted[line].first; x < voted[line].second; ++x) {
        if (most >= 0 && lineVotes[x] >= seen - most) {
          const int64_t unlike = compare_.Unlike(x, y, most);
          if (unlike <= most) most = onPlace(Point{x, y}, unlike);
        }
        lineVotes[x] = 0;
      }
      voted[line] = {placesWide_, 0};
      if (most < 0) return;
    }
  }

  // The pixels of the row that lie in any of the boxes.
  void FindInBoxes(const uint8_t* row, std::vector<int32_t>& blocks,
                   std::vector<std::pair<int32_t, Colour>>& found) const {
    blocks.clear();
    const BlockRun run = BlocksInBoxes(row, image_.width, boxBytes_, blocks);
    for (const int32_t block : blocks)
      for (int32_t x = block; x < block + run.size; ++x) Keep(row, x, found);
    for (int32_t x = run.end; x < image_.width; ++x) Keep(row, x, found);
  }

  void Keep(const uint8_t* row, int32_t x, std::vector<std::pair<int32_t, Colour>>& found) const {
    const Colour colour = ColourAt(row + 4 * x);
    for (const AnchorBox& box : plan_.boxes)
      if (box.Holds(colour)) {
        found.emplace_back(x, colour);
        return;
      }
  }

  const BgraView& image_;
  const Sized& sized_;
  int32_t tolerance_;
  PlaceCompare compare_;
  int32_t placesWide_;
  int32_t placeRows_;
  AnchorPlan plan_;  // no boxes: every place is compared
  std::vector<BoxBytes> boxBytes_;
};

// ---------------------------------------------------------------------------
// Results.

struct Found {
  NearMatch match;
  std::size_t scale = 0;  // the index in the options' scales
};

// Whether `a` is the better place: fewer unlike pixels for its size, then
// the earlier scale, then lower, then further left.
bool Better(const Found& a, const Found& b) {
  const int64_t aPixels = int64_t{a.match.width} * a.match.height;
  const int64_t bPixels = int64_t{b.match.width} * b.match.height;
  // Both below 2^31 pixels (8 GiB of image), so the products fit.
  const int64_t aShare = a.match.unlike * bPixels;
  const int64_t bShare = b.match.unlike * aPixels;
  if (aShare != bShare) return aShare < bShare;
  if (a.scale != b.scale) return a.scale < b.scale;
  if (a.match.place.y != b.match.place.y) return a.match.place.y > b.match.place.y;
  return a.match.place.x < b.match.place.x;
}

// The exact search's order of places: lower first, then further left, then
// the earlier scale.
bool Earlier(const Found& a, const Found& b) {
  if (a.match.place.y != b.match.place.y) return a.match.place.y > b.match.place.y;
  if (a.match.place.x != b.match.place.x) return a.match.place.x < b.match.place.x;
  return a.scale < b.scale;
}

bool Overlap(const NearMatch& a, const NearMatch& b) {
  return a.place.x < b.place.x + b.width && b.place.x < a.place.x + a.width &&
         a.place.y < b.place.y + b.height && b.place.y < a.place.y + a.height;
}

NearMatch MatchAt(const Sized& sized, Point place, int64_t unlike) {
  return {place, sized.width, sized.height, unlike, sized.scalePercent};
}

// The picture at each scale of the options, or none when they are refused.
std::vector<Sized> SizesToSearch(const BgraView& picture, const NearOptions& options) {
  if (!OptionsInRange(options) || !ViewHoldsPixels(picture)) return {};
  std::vector<Sized> sizes;
  for (const int32_t percent : options.scalePercents) {
    sizes.push_back(SizedOf(picture, percent, options.sharePercent));
    if (!PlainRefusal(sizes.back(), options).empty()) return {};
  }
  return sizes;
}

bool SizeFits(const BgraView& image, const Sized& sized) {
  return sized.width <= image.width && sized.height <= image.height;
}

// Drops from `found` each place that overlaps a better one, keeping the
// exact search's order. Comparing every pair costs too much for many places;
// then each size's places are ranked from the best on a grid of its own, and
// the best rank within reach of each place is taken from sliding minima.
std::vector<Found> KeepBestOfOverlapping(std::vector<Found> found, const BgraView& image,
                                         const std::vector<Sized>& sizes) {
  const auto n = static_cast<int64_t>(found.size());
  std::vector<Found> kept;
  const int64_t gridCost =
      4 * static_cast<int64_t>(sizes.size() * sizes.size()) * int64_t{image.width} * image.height;
  if (n * n <= gridCost) {
    for (const Found& a : found) {
      const bool beaten = std::ranges::any_of(
          found, [&](const Found& b) { return Better(b, a) && Overlap(a.match, b.match); });
      if (!beaten) kept.push_back(a);
    }
    return kept;
  }
  std::vector<std::size_t> byRank(found.size());
  for (std::size_t i = 0; i < byRank.size(); ++i) byRank[i] = i;
  std::ranges::sort(byRank,
                    [&](std::size_t a, std::size_t b) { return Better(found[a], found[b]); });
  std::vector<int32_t> rankOf(found.size());
  for (std::size_t r = 0; r < byRank.size(); ++r) rankOf[byRank[r]] = static_cast<int32_t>(r);
  // rank grids, one per size: the rank of each place that counts
  constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
  struct Grid {
    int32_t wide = 0, rows = 0;
    std::vector<int32_t> ranks;
  };
  std::vector<Grid> grids(sizes.size());
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    grids[s].wide = std::max(0, image.width - sizes[s].width + 1);
    grids[s].rows = std::max(0, image.height - sizes[s].height + 1);
    grids[s].ranks.assign(static_cast<std::size_t>(grids[s].wide) * grids[s].rows, kNone);
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    Grid& grid = grids[found[i].scale];
    grid.ranks[static_cast<std::size_t>(found[i].match.place.y) * grid.wide +
               static_cast<std::size_t>(found[i].match.place.x)] = rankOf[i];
  }
  // out[i] = the least of in[j * step] for j in [i + from, i + to] within [0, length)
  const auto slidingLeast = [](const int32_t* in, int32_t length, std::ptrdiff_t step, int32_t* out,
                               int32_t outLength, std::ptrdiff_t outStep, int32_t from,
                               int32_t to) {
    std::deque<int32_t> window;  // indices of rising values
    int32_t next = 0;
    for (int32_t i = 0; i < outLength; ++i) {
      const int32_t last = std::min(length - 1, i + to);
      for (; next <= last; ++next) {
        while (!window.empty() && in[window.back() * step] >= in[next * step]) window.pop_back();
        window.push_back(next);
      }
      while (!window.empty() && window.front() < i + from) window.pop_front();
      out[i * outStep] = window.empty() ? kNone : in[window.front() * step];
    }
  };
  // least[s]: for each place of size s, the best rank of any overlapping place
  std::vector<std::vector<int32_t>> least(sizes.size());
  for (std::size_t a = 0; a < sizes.size(); ++a) {
    const Grid& ga = grids[a];
    least[a].assign(ga.ranks.size(), kNone);
    for (std::size_t b = 0; b < sizes.size(); ++b) {
      const Grid& gb = grids[b];
      if (gb.ranks.empty() || ga.ranks.empty()) continue;
      std::vector<int32_t> across(static_cast<std::size_t>(ga.wide) * gb.rows);
      for (int32_t y = 0; y < gb.rows; ++y)
        slidingLeast(gb.ranks.data() + static_cast<std::size_t>(y) * gb.wide, gb.wide, 1,
                     across.data() + static_cast<std::size_t>(y) * ga.wide, ga.wide, 1,
                     1 - sizes[b].width, sizes[a].width - 1);
      std::vector<int32_t> column(static_cast<std::size_t>(ga.rows));
      for (int32_t x = 0; x < ga.wide; ++x) {
        slidingLeast(across.data() + x, gb.rows, ga.wide, column.data(), ga.rows, 1,
                     1 - sizes[b].height, sizes[a].height - 1);
        for (int32_t y = 0; y < ga.rows; ++y) {
          int32_t& best =
              least[a][static_cast<std::size_t>(y) * ga.wide + static_cast<std::size_t>(x)];
          best = std::min(best, column[static_cast<std::size_t>(y)]);
        }
      }
    }
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Grid& grid = grids[found[i].scale];
    const int32_t best =
        least[found[i].scale][static_cast<std::size_t>(found[i].match.place.y) * grid.wide +
                              static_cast<std::size_t>(found[i].match.place.x)];
    if (best >= rankOf[i]) kept.push_back(found[i]);
  }
  return kept;
}

void AppendInOrder(std::vector<Found> kept, std::vector<NearMatch>& out) {
  std::ranges::sort(kept, Earlier);
  for (const Found& f : kept) out.push_back(f.match);
}

}  // namespace

int64_t MostUnlike(int64_t pixels, double sharePercent) {
  if (pixels <= 0 || !(sharePercent > 0)) return 0;
  const double share = std::min(sharePercent, 100.0);
  // A share written as a decimal (2.3 %) is seldom exact in binary: a hair
  // more keeps 2.3 % of 1000 pixels at 23 where the product is 22.999...
  const auto most = static_cast<int64_t>(
      std::floor(static_cast<double>(pixels) * share / 100.0 * (1.0 + 1e-12) + 1e-9));
  return std::clamp<int64_t>(most, 0, pixels);
}

std::string NearSearchRefusal(const BgraView& picture, const NearOptions& options) {
  if (options.tolerance < 0 || options.tolerance > kMostNearTolerance)
    return "the tolerance " + std::to_string(options.tolerance) + " is outside 0 to " +
           std::to_string(kMostNearTolerance);
  if (!(options.sharePercent >= 0.0 && options.sharePercent <= kMostNearSharePercent)) {
    char text[96];
    std::snprintf(text, sizeof text, "the share %g %% is outside 0 to %g %%", options.sharePercent,
                  kMostNearSharePercent);
    return text;
  }
  if (options.scalePercents.empty()) return "no scale to look at";
  for (const int32_t percent : options.scalePercents)
    if (percent < kLeastNearScalePercent || percent > kMostNearScalePercent)
      return "the scale " + std::to_string(percent) + " % is outside " +
             std::to_string(kLeastNearScalePercent) + " to " +
             std::to_string(kMostNearScalePercent) + " %";
  if (!ViewHoldsPixels(picture)) return "an empty picture";
  for (const int32_t percent : options.scalePercents) {
    const std::string why = PlainRefusal(SizedOf(picture, percent, options.sharePercent), options);
    if (!why.empty()) return why;
  }
  return "";
}

BgraImage ScalePictureBilinear(const BgraView& picture, int32_t percent) {
  if (!ViewHoldsPixels(picture) || percent <= 0 || percent > kMostNearScalePercent) return {};
  if (percent == 100) {
    BgraImage same = CopyOf(picture);
    return same;
  }
  const auto sizeAt = [&](int32_t side) {
    return static_cast<int32_t>(std::clamp<int64_t>((int64_t{side} * percent + 50) / 100, 1,
                                                    std::numeric_limits<int32_t>::max() / 4));
  };
  BgraImage scaled;
  scaled.width = sizeAt(picture.width);
  scaled.height = sizeAt(picture.height);
  scaled.pixels.resize(scaled.stride() * static_cast<std::size_t>(scaled.height));
  // Pixel centres line up: destination pixel d samples the source at
  // (d + 1/2) * 100 / percent - 1/2, which is ((2d + 1) * 100 - percent) /
  // (2 * percent): the whole part and the remainder in steps of
  // 1 / (2 * percent), clamped to the edge pixels.
  const int64_t steps = 2 * int64_t{percent};
  struct Tap {
    int32_t low, high;
    int64_t weight;  // of `high`, in steps
  };
  const auto tapsFor = [&](int32_t count, int32_t sourceSide) {
    std::vector<Tap> taps(static_cast<std::size_t>(count));
    for (int32_t d = 0; d < count; ++d) {
      const int64_t at = (2 * int64_t{d} + 1) * 100 - percent;
      Tap tap{0, 0, 0};
      if (at > 0) {
        tap.low = static_cast<int32_t>(std::min<int64_t>(at / steps, sourceSide - 1));
        tap.weight = tap.low == sourceSide - 1 ? 0 : at % steps;
      }
      tap.high = std::min(tap.low + 1, sourceSide - 1);
      taps[static_cast<std::size_t>(d)] = tap;
    }
    return taps;
  };
  const std::vector<Tap> across = tapsFor(scaled.width, picture.width);
  const std::vector<Tap> down = tapsFor(scaled.height, picture.height);
  const int64_t whole = steps * steps;
  for (int32_t y = 0; y < scaled.height; ++y) {
    const Tap& v = down[static_cast<std::size_t>(y)];
    const uint8_t* top = picture.row(v.low);
    const uint8_t* bottom = picture.row(v.high);
    uint8_t* out = scaled.row(y);
    for (int32_t x = 0; x < scaled.width; ++x) {
      const Tap& h = across[static_cast<std::size_t>(x)];
      for (int32_t c = 0; c < 3; ++c) {
        const int64_t upper =
            top[4 * h.low + c] * (steps - h.weight) + top[4 * h.high + c] * h.weight;
        const int64_t lower =
            bottom[4 * h.low + c] * (steps - h.weight) + bottom[4 * h.high + c] * h.weight;
        const int64_t sum = upper * (steps - v.weight) + lower * v.weight;
        out[4 * x + c] = static_cast<uint8_t>((sum + whole / 2) / whole);
      }
      out[4 * x + 3] = 0;
    }
  }
  return scaled;
}

std::optional<NearMatch> FindNearTemplate(const BgraView& image, const BgraView& picture,
                                          const NearOptions& options) {
  const std::vector<Sized> sizes = SizesToSearch(picture, options);
  if (sizes.empty() || !ViewHoldsPixels(image)) return std::nullopt;
  const ImageSample sample(image);
  std::optional<Found> best;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const Sized& sized = sizes[s];
    if (!SizeFits(image, sized)) continue;
    // Only a place better than the best so far is of use: fewer unlike
    // pixels for its size than the best's share, strictly (the earlier
    // scale and the earlier place win a tie).
    const auto mostBeating = [&]() -> int64_t {
      if (!best) return sized.most;
      const int64_t bestPixels = int64_t{best->match.width} * best->match.height;
      const int64_t product = best->match.unlike * sized.pixels();
      if (product == 0) return -1;
      return std::min<int64_t>(sized.most, static_cast<int64_t>((product - 1) / bestPixels));
    };
    const int64_t most = mostBeating();
    if (most < 0) break;
    SizedSearch(image, sized, options.tolerance, sample)
        .Run(most, [&](Point place, int64_t unlike) {
          best = Found{MatchAt(sized, place, unlike), s};
          return mostBeating();
        });
  }
  if (!best) return std::nullopt;
  return best->match;
}

void FindAllNearTemplates(const BgraView& image, const BgraView& picture,
                          const NearOptions& options, std::vector<NearMatch>& out) {
  const std::vector<Sized> sizes = SizesToSearch(picture, options);
  if (sizes.empty() || !ViewHoldsPixels(image)) return;
  const ImageSample sample(image);
  std::vector<Found> found;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const Sized& sized = sizes[s];
    if (!SizeFits(image, sized)) continue;
    SizedSearch(image, sized, options.tolerance, sample)
        .Run(sized.most, [&](Point place, int64_t unlike) {
          found.push_back({MatchAt(sized, place, unlike), s});
          return sized.most;
        });
  }
  AppendInOrder(KeepBestOfOverlapping(std::move(found), image, sizes), out);
}

int64_t UnlikePixelsAt(const BgraView& image, const BgraView& picture, Point place,
                       int32_t tolerance) {
  if (!ViewHoldsPixels(image) || !ViewHoldsPixels(picture) || place.x < 0 || place.y < 0 ||
      int64_t{place.x} + picture.width > image.width ||
      int64_t{place.y} + picture.height > image.height)
    return -1;
  int64_t unlike = 0;
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x)
      if (!Alike(ColourAt(image.row(place.y + y) + 4 * (int64_t{place.x} + x)),
                 ColourAt(picture.row(y) + 4 * x), tolerance))
        ++unlike;
  return unlike;
}

// ---------------------------------------------------------------------------
// The reference: every place of every size, every pixel.

namespace {

std::vector<Found> EveryPlaceReference(const BgraView& image, const std::vector<Sized>& sizes,
                                       int32_t tolerance) {
  std::vector<Found> found;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const Sized& sized = sizes[s];
    for (int32_t y = image.height - sized.height; y >= 0; --y)
      for (int32_t x = 0; x + sized.width <= image.width; ++x) {
        int64_t unlike = 0;
        for (int32_t r = 0; r < sized.height; ++r)
          for (int32_t c = 0; c < sized.width; ++c)
            if (!Alike(ColourAt(image.row(y + r) + 4 * (x + c)), sized.at(c, r), tolerance))
              ++unlike;
        if (unlike <= sized.most) found.push_back({MatchAt(sized, {x, y}, unlike), s});
      }
  }
  return found;
}

}  // namespace

std::optional<NearMatch> FindNearTemplateReference(const BgraView& image, const BgraView& picture,
                                                   const NearOptions& options) {
  const std::vector<Sized> sizes = SizesToSearch(picture, options);
  if (sizes.empty() || !ViewHoldsPixels(image)) return std::nullopt;
  const std::vector<Found> found = EveryPlaceReference(image, sizes, options.tolerance);
  if (found.empty()) return std::nullopt;
  return std::ranges::min(found, Better).match;
}

void FindAllNearTemplatesReference(const BgraView& image, const BgraView& picture,
                                   const NearOptions& options, std::vector<NearMatch>& out) {
  const std::vector<Sized> sizes = SizesToSearch(picture, options);
  if (sizes.empty() || !ViewHoldsPixels(image)) return;
  const std::vector<Found> found = EveryPlaceReference(image, sizes, options.tolerance);
  std::vector<Found> kept;
  for (const Found& a : found)
    if (std::ranges::none_of(
            found, [&](const Found& b) { return Better(b, a) && Overlap(a.match, b.match); }))
      kept.push_back(a);
  AppendInOrder(std::move(kept), out);
}

}  // namespace yunfan

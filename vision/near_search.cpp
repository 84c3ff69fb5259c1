#include "vision/near_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <tuple>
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

// One size of the picture, as the searches compare it: at a scale, each
// sub-pixel phase of the stretched picture (StretchedPictures), all of one
// size. A place's unlike pixels are those of its nearest phase.
struct Sized {
  int32_t scalePercent = 100;
  int32_t width = 0;  // 0: the picture keeps no pixel of its own at this scale
  int32_t height = 0;
  std::vector<Colour> colours;                   // the first phase's, rows top-down
  std::vector<std::vector<Colour>> otherPhases;  // none at 100 %
  // At each pixel, the most any phase's colour differs from the first's in a
  // channel; empty when there is one phase.
  std::vector<uint8_t> spread;
  // At each pixel, per channel, the least and the most of the colours alike
  // some phase's (the fourth byte 0 and 255): an image pixel outside is
  // unlike every phase.
  std::vector<Colour> alikeLeast, alikeMost;
  int64_t most = 0;  // MostUnlike of its pixels

  int64_t pixels() const { return int64_t{width} * height; }
  std::size_t IndexOf(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
  template <typename OnPhase>
  void ForEachPhase(const OnPhase& onPhase) const {
    if (!onPhase(colours)) return;
    for (const std::vector<Colour>& phase : otherPhases)
      if (!onPhase(phase)) return;
  }
};

std::vector<Colour> ColoursOf(const BgraImage& image) {
  std::vector<Colour> colours;
  colours.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) colours.push_back(ColourAt(image.row(y) + 4 * x));
  return colours;
}

uint8_t ChannelsApart(Colour a, Colour b) {
  int32_t apart = 0;
  for (int32_t i = 0; i < 3; ++i) apart = std::max(apart, std::abs(Channel(a, i) - Channel(b, i)));
  return static_cast<uint8_t>(apart);
}

// The colours alike some phase's at each pixel, as the range of each channel.
void SpanPhases(Sized& sized, int32_t tolerance) {
  sized.alikeLeast.assign(sized.colours.size(), 0);
  sized.alikeMost.assign(sized.colours.size(), 0);
  for (std::size_t i = 0; i < sized.colours.size(); ++i) {
    Colour least = 0, most = 0xFF000000u;
    for (int32_t c = 0; c < 3; ++c) {
      int32_t low = Channel(sized.colours[i], c), high = low;
      for (const std::vector<Colour>& phase : sized.otherPhases) {
        low = std::min(low, Channel(phase[i], c));
        high = std::max(high, Channel(phase[i], c));
      }
      least |= static_cast<Colour>(std::max(0, low - tolerance)) << (8 * c);
      most |= static_cast<Colour>(std::min(255, high + tolerance)) << (8 * c);
    }
    sized.alikeLeast[i] = least;
    sized.alikeMost[i] = most;
  }
}

Sized SizedOf(const BgraView& picture, int32_t percent, double sharePercent, int32_t tolerance) {
  const std::vector<BgraImage> phases = StretchedPictures(picture, percent);
  Sized sized;
  sized.scalePercent = percent;
  if (phases.empty()) return sized;
  sized.width = phases.front().width;
  sized.height = phases.front().height;
  sized.colours = ColoursOf(phases.front());
  if (phases.size() > 1) sized.spread.assign(sized.colours.size(), 0);
  for (std::size_t p = 1; p < phases.size(); ++p) {
    std::vector<Colour> colours = ColoursOf(phases[p]);
    for (std::size_t i = 0; i < colours.size(); ++i)
      sized.spread[i] = std::max(sized.spread[i], ChannelsApart(colours[i], sized.colours[i]));
    sized.otherPhases.push_back(std::move(colours));
  }
  sized.most = MostUnlike(sized.pixels(), sharePercent);
  SpanPhases(sized, tolerance);
  return sized;
}

// Why the picture keeps nothing to look for at this size, or "".
std::string TooSmallRefusal(const Sized& sized, const BgraView& picture) {
  if (sized.width > 0) return "";
  return "a picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
         " pixels keeps no pixel of its own colour stretched to " +
         std::to_string(sized.scalePercent) + " %: each takes part of its colour from around it";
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

// Why the picture cannot be looked for at this size, or "".
std::string SizeRefusal(const Sized& sized, const BgraView& picture, const NearOptions& options) {
  std::string why = TooSmallRefusal(sized, picture);
  return why.empty() ? PlainRefusal(sized, options) : why;
}

// ---------------------------------------------------------------------------
// Comparing a place pixel by pixel.

// The bits of a four-lane mask that are not set. std::popcount is a library
// call where the processor's own count is not assumed, and in the compare's
// inner loops that call was a twentieth of a search.
constexpr std::array<int32_t, 16> kUnsetOfFour = {4, 3, 3, 2, 3, 2, 2, 1, 3, 2, 2, 1, 2, 1, 1, 0};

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

  // Of the nearest phase; each phase after the first is counted only as far
  // as it could beat the nearest so far. Pixels unlike every phase are
  // counted first, once: most places have more than `stopAbove` of them.
  int64_t Unlike(int32_t x, int32_t y, int64_t stopAbove) const {
    if (!sized_.otherPhases.empty()) {
      const int64_t unlikeAll = UnlikeEveryPhase(x, y, stopAbove);
      if (unlikeAll > stopAbove) return unlikeAll;
    }
    int64_t least = std::numeric_limits<int64_t>::max();
    sized_.ForEachPhase([&](const std::vector<Colour>& colours) {
      const int64_t limit = least <= stopAbove ? least - 1 : stopAbove;
      least = std::min(least, PhaseUnlike(x, y, colours, limit));
      return least > 0;
    });
    return least;
  }

 private:
  int64_t UnlikeEveryPhase(int32_t x, int32_t y, int64_t stopAbove) const {
    int64_t unlike = 0;
    for (int32_t r = 0; r < sized_.height; ++r) {
      const uint8_t* pixels = image_.row(y + r) + 4 * static_cast<std::ptrdiff_t>(x);
      const Colour* least = &sized_.alikeLeast[sized_.IndexOf(0, r)];
      const Colour* most = &sized_.alikeMost[sized_.IndexOf(0, r)];
      int32_t c = 0;
#if defined(__SSE2__)
      for (; c + 4 <= sized_.width; c += 4) {
        const __m128i seen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * c));
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(least + c));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(most + c));
        const __m128i outside = _mm_or_si128(_mm_subs_epu8(low, seen), _mm_subs_epu8(seen, high));
        const int inside =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(outside, _mm_setzero_si128())));
        unlike += kUnsetOfFour[static_cast<std::size_t>(inside)];
      }
#endif
      for (; c < sized_.width; ++c) {
        const Colour seen = ColourAt(pixels + 4 * c);
        for (int32_t i = 0; i < 3; ++i)
          if (Channel(seen, i) < Channel(least[c], i) || Channel(seen, i) > Channel(most[c], i)) {
            ++unlike;
            break;
          }
      }
      if (unlike > stopAbove) break;
    }
    return unlike;
  }

  int64_t PhaseUnlike(int32_t x, int32_t y, const std::vector<Colour>& colours,
                      int64_t stopAbove) const {
    int64_t unlike = 0;
    for (int32_t r = 0; r < sized_.height; ++r) {
      unlike += RowUnlike(image_.row(y + r) + 4 * static_cast<std::ptrdiff_t>(x),
                          &colours[sized_.IndexOf(0, r)]);
      if (unlike > stopAbove) break;
    }
    return unlike;
  }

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
      unlike += kUnsetOfFour[static_cast<std::size_t>(alike)];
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

// Up to 32 rows of up to 64 pixels each, evenly spread: enough to tell the
// colours of text, panels and pictures apart for little more than a call.
constexpr int32_t kSampleRows = 32, kSampleColumns = 64;

// The cube of 16 values a side of each sampled pixel (blue, green, red in
// four bits each). Searches of one image, each for another picture, sample
// the same cubes, and what is counted from them is kept for the next.
using SampleCubes = std::vector<uint16_t>;

SampleCubes SampleCubesOf(const BgraView& image) {
  const int32_t rows = std::min(image.height, kSampleRows);
  const int32_t columns = std::min(image.width, kSampleColumns);
  std::array<int64_t, kSampleColumns> offsetAt{};
  for (int32_t j = 0; j < columns; ++j) offsetAt[j] = 4 * (int64_t{j} * image.width / columns);
  SampleCubes cubes(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  std::size_t i = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* row = image.row(static_cast<int32_t>(int64_t{r} * image.height / rows));
    for (int32_t j = 0; j < columns; ++j) {
      const uint8_t* pixel = row + offsetAt[j];
      cubes[i++] =
          static_cast<uint16_t>((pixel[0] >> 4) << 8 | (pixel[1] >> 4) << 4 | pixel[2] >> 4);
    }
  }
  return cubes;
}

// How often colours occur among the sampled pixels, counted in cubes of 16
// values a side, with sums from the origin so that the pixels of any box of
// whole cubes are counted at once.
class ImageSample {
 public:
  explicit ImageSample(const SampleCubes& cubes) {
    for (const uint16_t cube : cubes)
      ++sums_[Index((cube >> 8) + 1, (cube >> 4 & 0xF) + 1, (cube & 0xF) + 1)];
    size_ = static_cast<int32_t>(cubes.size());
    // The sums along red, then green, then blue: each entry adds the one
    // before it on that axis (index 0 of each axis stays 0).
    for (const std::size_t stride : {std::size_t{1}, std::size_t{17}, std::size_t{17 * 17}})
      for (std::size_t i = stride; i < sums_.size(); ++i)
        if (i / stride % 17 != 0) sums_[i] += sums_[i - stride];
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

// A box of colours: each channel within its range.
struct ColourBox {
  std::array<int32_t, 3> low{}, high{};  // inclusive, per channel (blue, green, red)

  bool Holds(Colour c) const {
    for (int32_t i = 0; i < 3; ++i)
      if (Channel(c, i) < low[i] || Channel(c, i) > high[i]) return false;
    return true;
  }
};

// A box of colours a size's anchors lie in, and those anchors.
//
// The anchors of a box may all have partners at one offset: for each, the
// pixel there, of a colour unlike the anchor's, that is no anchor and no
// other's partner. A place then counts an anchor alike only when its
// partner is alike too: a place with at most `most` unlike pixels still has
// at most `most` unlike anchors, as no pixel is in two pairs. The colour of
// an anchor often fills whole areas of an image (a photo, a gradient), but
// seldom beside its partner's at the same offset, so most pixels found in
// the box are dropped on one look at the pixel at the offset: whatever the
// place, a partner lies at that offset from its anchor's pixel.
struct AnchorBox : ColourBox {
  struct Offset {
    int32_t rows = 0, columns = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
  };
  struct Anchor {
    int32_t row, column;
    Colour least, most;  // the colours alike it
    // Those alike its partner, at the box's offset; all for a lone anchor.
    Colour partnerLeast = 0, partnerMost = 0xFFFFFFFFu;
  };
  std::vector<Anchor> anchors;                     // by their alike colours, then row, then column
  Offset partner{};                                // (0, 0): lone anchors
  ColourBox partners{{0, 0, 0}, {255, 255, 255}};  // around the partners' alike colours
  // Anchors of one shade side by side on a picture row: a pixel alike them
  // votes for a run of places on one line, given as its two ends. A flat
  // part of a picture is a few runs where it is many anchors.
  struct Run {
    int32_t row, columnFirst, columnLast;
  };
  std::vector<Run> runs;
  // The anchors' alike colours and their partners', each once: a pixel
  // found is compared with each and votes for the anchors of those it and
  // the pixel at the offset lie in.
  struct Shade {
    Colour least, most, partnerLeast, partnerMost;
    std::size_t first, end;  // its runs
  };
  std::vector<Shade> shades;
  // Which shades hold each value of each channel within a box, a bit for
  // each shade, shadeWords words a value. The shades alike a colour in the
  // box are those whose bit is set for all three of its channels, found for
  // 64 shades at a time, however many a box has.
  struct ValueBits {
    std::array<int32_t, 3> low{};
    std::array<std::size_t, 3> first{};  // the channel's first value's words
    std::vector<uint64_t> bits;

    std::size_t IndexOf(int32_t channel, int32_t value, std::size_t words) const {
      const auto c = static_cast<std::size_t>(channel);
      return first[c] + static_cast<std::size_t>(value - low[c]) * words;
    }
    const uint64_t* Of(int32_t channel, int32_t value, std::size_t words) const {
      return bits.data() + IndexOf(channel, value, words);
    }
  };
  ValueBits shadesOfValue;         // for the box's colours
  ValueBits partnerShadesOfValue;  // for its partners' box's, when they have partners
  std::size_t shadeWords = 0;

  bool Lone() const { return partner == Offset{}; }

  // The box drawn tight around the anchors' alike colours (and the
  // partners'), their shades and their runs.
  void Tighten() {
    std::ranges::sort(anchors, [](const Anchor& a, const Anchor& b) {
      return std::tie(a.least, a.most, a.partnerLeast, a.partnerMost, a.row, a.column) <
             std::tie(b.least, b.most, b.partnerLeast, b.partnerMost, b.row, b.column);
    });
    for (int32_t i = 0; i < 3; ++i) {
      low[i] = partners.low[i] = 255;
      high[i] = partners.high[i] = 0;
    }
    for (const Anchor& anchor : anchors) {
      const bool newShade = shades.empty() || shades.back().least != anchor.least ||
                            shades.back().most != anchor.most ||
                            shades.back().partnerLeast != anchor.partnerLeast ||
                            shades.back().partnerMost != anchor.partnerMost;
      if (newShade)
        shades.push_back({anchor.least, anchor.most, anchor.partnerLeast, anchor.partnerMost,
                          runs.size(), runs.size()});
      if (newShade || runs.back().row != anchor.row || runs.back().columnLast + 1 != anchor.column)
        runs.push_back({anchor.row, anchor.column, anchor.column});
      else
        runs.back().columnLast = anchor.column;
      shades.back().end = runs.size();
      for (int32_t i = 0; i < 3; ++i) {
        low[i] = std::min(low[i], Channel(anchor.least, i));
        high[i] = std::max(high[i], Channel(anchor.most, i));
        partners.low[i] = std::min(partners.low[i], Channel(anchor.partnerLeast, i));
        partners.high[i] = std::max(partners.high[i], Channel(anchor.partnerMost, i));
      }
    }
    shadeWords = (shades.size() + 63) / 64;
    shadesOfValue = BitsOfValues(*this, &Shade::least, &Shade::most);
    if (!Lone())
      partnerShadesOfValue = BitsOfValues(partners, &Shade::partnerLeast, &Shade::partnerMost);
  }

 private:
  ValueBits BitsOfValues(const ColourBox& within, Colour Shade::*least, Colour Shade::*most) const {
    ValueBits table;
    std::size_t values = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      table.low[c] = within.low[c];
      table.first[c] = values * shadeWords;
      values += static_cast<std::size_t>(std::max(0, within.high[c] - within.low[c] + 1));
    }
    table.bits.assign(values * shadeWords, 0);
    for (std::size_t i = 0; i < shades.size(); ++i)
      for (int32_t c = 0; c < 3; ++c)
        for (int32_t v = Channel(shades[i].*least, c); v <= Channel(shades[i].*most, c); ++v)
          table.bits[table.IndexOf(c, v, shadeWords) + i / 64] |= uint64_t{1} << (i % 64);
    return table;
  }
};

// A size's anchors grouped in at most this many boxes, and at most this
// many anchors: votes are counted in 16 bits. The walk looks for the boxes
// of every size of a search at once, merged into at most kMostWalkBoxes.
constexpr std::size_t kMostBoxes = 3;
constexpr std::size_t kMostWalkBoxes = 4;
constexpr int64_t kMostAnchors = 0xFFFF;

// The walk may look at every row of the image or only at every second, third
// and so on: a place then sees only the anchors on the rows of the picture
// that fall on rows looked at, and those of each such class of rows must be
// more than the most unlike pixels.
constexpr int32_t kMostRowStep = 8;

// A cube of colours `side` values wide that some of the picture's pixels
// have, and the colours alike one in it, whose share of the image sample
// says how often its box would be hit.
struct ColourCube {
  std::array<int32_t, 3> alikeLow{}, alikeHigh{};
  uint32_t first = 0, end = 0;  // its pixels in CubeSplit::pixels
  int64_t pixels() const { return int64_t{end} - first; }
};

// The picture's pixels split into cubes; what the anchors are chosen from,
// kept with the picture.
struct CubeSplit {
  int32_t width = 0;             // of the picture
  std::vector<uint32_t> pixels;  // cube by cube, each cube's in the order of their colours
  std::vector<ColourCube> cubes;

  int32_t RowOf(uint32_t i) const { return static_cast<int32_t>(pixels[i] / width); }
  int32_t ColumnOf(uint32_t i) const { return static_cast<int32_t>(pixels[i] % width); }
};

// The picture's pixels whose colour moves by at most `spreadAtMost` between
// phases, by the cube of their colour.
CubeSplit SplitIntoCubes(const Sized& sized, int32_t side, int32_t spreadAtMost) {
  const int32_t perAxis = 256 / side;
  const auto cubeOf = [&](Colour c) {
    return (Channel(c, 0) / side * perAxis + Channel(c, 1) / side) * perAxis + Channel(c, 2) / side;
  };
  CubeSplit split;
  split.width = sized.width;
  split.pixels.reserve(sized.colours.size());
  for (std::size_t i = 0; i < sized.colours.size(); ++i)
    if (sized.spread.empty() || sized.spread[i] <= spreadAtMost)
      split.pixels.push_back(static_cast<uint32_t>(i));
  std::ranges::stable_sort(split.pixels, [&](uint32_t a, uint32_t b) {
    const Colour ca = sized.colours[a], cb = sized.colours[b];
    const int32_t ka = cubeOf(ca), kb = cubeOf(cb);
    return ka != kb ? ka < kb : ca < cb;
  });
  for (std::size_t i = 0; i < split.pixels.size();) {
    ColourCube& cube = split.cubes.emplace_back();
    cube.alikeLow = {255, 255, 255};
    cube.alikeHigh = {0, 0, 0};
    cube.first = static_cast<uint32_t>(i);
    const int32_t key = cubeOf(sized.colours[split.pixels[i]]);
    for (; i < split.pixels.size() && cubeOf(sized.colours[split.pixels[i]]) == key; ++i) {
      const std::size_t at = split.pixels[i];
      // What the box of any colour of the cube would hold: the sample is too
      // small to rate a box tighter than its cubes.
      for (int32_t a = 0; a < 3; ++a) {
        const int32_t intoCube = Channel(sized.colours[at], a) % side;
        const auto c = static_cast<std::size_t>(a);
        cube.alikeLow[c] =
            std::min(cube.alikeLow[c], std::max(0, Channel(sized.alikeLeast[at], a) - intoCube));
        cube.alikeHigh[c] =
            std::max(cube.alikeHigh[c],
                     std::min(255, Channel(sized.alikeMost[at], a) + side - 1 - intoCube));
      }
    }
    cube.end = static_cast<uint32_t>(i);
  }
  return split;
}

AnchorBox BoxOf(const Sized& sized, const CubeSplit& split, const ColourCube& cube) {
  AnchorBox box;
  box.anchors.reserve(static_cast<std::size_t>(cube.pixels()));
  for (uint32_t i = cube.first; i < cube.end; ++i) {
    const uint32_t at = split.pixels[i];
    box.anchors.push_back(
        {split.RowOf(i), split.ColumnOf(i), sized.alikeLeast[at], sized.alikeMost[at]});
  }
  box.Tighten();
  return box;
}

// Whether no colour is alike both ranges: apart in some channel.
bool RangesApart(Colour leastA, Colour mostA, Colour leastB, Colour mostB) {
  for (int32_t i = 0; i < 3; ++i)
    if (Channel(mostA, i) < Channel(leastB, i) || Channel(mostB, i) < Channel(leastA, i))
      return true;
  return false;
}

// Where a partner may lie from its anchor: a little apart, off the mixed
// pixels of the edge between them.
constexpr std::array<AnchorBox::Offset, 26> kPartnerOffsets = {{
    {0, -9}, {0, -8}, {0, -7}, {0, -6}, {0, -5}, {0, -4}, {0, -3}, {0, -2}, {0, 2},
    {0, 3},  {0, 4},  {0, 5},  {0, 6},  {0, 7},  {0, 8},  {0, 9},  {-6, 0}, {-5, 0},
    {-4, 0}, {-3, 0}, {-2, 0}, {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},
}};

// The anchors of the boxes split by partner: of each box's anchors, those
// with a partner at the offset that gives the most of them partners, then
// of the rest at the next such offset, up to kMostPartnerOffsets, each a box
// of its own; the rest lone. A partner is a pixel whose alike colours are
// all unlike the anchor's, and no anchor or partner already.
std::vector<AnchorBox> WithPartners(const Sized& sized, const std::vector<AnchorBox>& boxes) {
  constexpr std::size_t kMostPartnerOffsets = 3;
  constexpr std::size_t kFewestPartners = 4;
  std::vector<uint8_t> taken(static_cast<std::size_t>(sized.pixels()), 0);
  for (const AnchorBox& box : boxes)
    for (const AnchorBox::Anchor& anchor : box.anchors)
      taken[sized.IndexOf(anchor.column, anchor.row)] = 1;
  // The partner of the anchor at the offset, or none.
  const auto partnerOf = [&](const AnchorBox::Anchor& anchor,
                             AnchorBox::Offset offset) -> std::optional<std::size_t> {
    const int32_t row = anchor.row + offset.rows, column = anchor.column + offset.columns;
    if (row < 0 || row >= sized.height || column < 0 || column >= sized.width) return std::nullopt;
    const std::size_t at = sized.IndexOf(column, row);
    if (taken[at] != 0 ||
        !RangesApart(anchor.least, anchor.most, sized.alikeLeast[at], sized.alikeMost[at]))
      return std::nullopt;
    return at;
  };
  std::vector<AnchorBox> split;
  for (const AnchorBox& box : boxes) {
    std::vector<AnchorBox::Anchor> lone = box.anchors;
    for (std::size_t round = 0; round < kMostPartnerOffsets; ++round) {
      AnchorBox::Offset bestOffset{};
      std::size_t most = kFewestPartners - 1;
      for (const AnchorBox::Offset& offset : kPartnerOffsets) {
        const auto partnered = static_cast<std::size_t>(std::ranges::count_if(
            lone, [&](const AnchorBox::Anchor& a) { return partnerOf(a, offset).has_value(); }));
        if (partnered > most) {
          most = partnered;
          bestOffset = offset;
        }
      }
      if (bestOffset == AnchorBox::Offset{}) break;
      AnchorBox& paired = split.emplace_back();
      paired.partner = bestOffset;
      std::vector<AnchorBox::Anchor> rest;
      for (AnchorBox::Anchor anchor : lone) {
        const std::optional<std::size_t> at = partnerOf(anchor, bestOffset);
        if (!at) {
          rest.push_back(anchor);
          continue;
        }
        taken[*at] = 1;
        anchor.partnerLeast = sized.alikeLeast[*at];
        anchor.partnerMost = sized.alikeMost[*at];
        paired.anchors.push_back(anchor);
      }
      paired.Tighten();
      lone = std::move(rest);
    }
    if (lone.empty()) continue;
    AnchorBox& alone = split.emplace_back();
    alone.anchors = std::move(lone);
    alone.Tighten();
  }
  return split;
}

struct AnchorPlan {
  std::shared_ptr<const std::vector<AnchorBox>> boxes;  // none: every place is compared
  int32_t rowStep = 1;
  // The anchors on the picture rows r with r % rowStep == i.
  std::array<int64_t, kMostRowStep> anchorsOfRows{};

  bool HasBoxes() const { return boxes && !boxes->empty(); }
};

// A cube, the share of the image estimated to show a colour alike one in
// it, and (once counted) its pixels on each class of rows of each row step.
struct RatedCube {
  double rate = 0;
  const ColourCube* cube = nullptr;
  std::vector<int64_t> ofRows;  // [step * (step - 1) / 2 + class], steps 1 to kMostRowStep

  int64_t OfRows(const CubeSplit& split, int32_t height, int32_t step, int32_t rowClass) {
    if (ofRows.empty()) {
      std::vector<int64_t> onRow(static_cast<std::size_t>(height));
      for (uint32_t i = cube->first; i < cube->end; ++i)
        ++onRow[static_cast<std::size_t>(split.RowOf(i))];
      ofRows.assign(kMostRowStep * (kMostRowStep + 1) / 2, 0);
      for (int32_t s = 1; s <= kMostRowStep; ++s)
        for (int32_t y = 0; y < height; ++y)
          ofRows[static_cast<std::size_t>(s * (s - 1) / 2 + y % s)] +=
              onRow[static_cast<std::size_t>(y)];
    }
    return ofRows[static_cast<std::size_t>(step * (step - 1) / 2 + rowClass)];
  }
};

// The cubes to take as anchors for a row step: those least seen for the
// pixels they hold, every pixel of a cube taken, until each class of rows
// holds more than `most`. Not `enough` when kMostBoxes cubes hold too few.
struct CubeChoice {
  std::vector<std::size_t> taken;  // in `rated`
  std::array<int64_t, kMostRowStep> anchorsOfRows{};
  double votes = 0;  // the anchors' estimated hits, per place looked at
  bool enough = false;
};

CubeChoice ChooseCubes(const CubeSplit& split, std::vector<RatedCube>& rated, int32_t height,
                       int32_t rowStep, int64_t most) {
  CubeChoice choice;
  const auto fewest = [&] {
    return *std::min_element(choice.anchorsOfRows.begin(), choice.anchorsOfRows.begin() + rowStep);
  };
  int64_t anchors = 0;
  for (std::size_t c = 0; c < rated.size(); ++c) {
    if (choice.taken.size() == kMostBoxes || fewest() > most) break;
    RatedCube& cube = rated[c];
    if (anchors + cube.cube->pixels() > kMostAnchors) break;
    choice.taken.push_back(c);
    for (int32_t i = 0; i < rowStep; ++i)
      choice.anchorsOfRows[static_cast<std::size_t>(i)] += cube.OfRows(split, height, rowStep, i);
    anchors += cube.cube->pixels();
    choice.votes += cube.rate * static_cast<double>(cube.cube->pixels());
  }
  choice.enough = fewest() > most;
  return choice;
}

// What a walk costs, per place, in about operations: reading a pixel about
// one, looking for it in a box most of one more, and a pixel found many for
// each of its anchors (its votes fall on lines far apart, and where the
// image shows many such pixels, as in noise or a photo, the places they vote
// for are compared too). Rows not looked at cost nothing.
constexpr double kReadCost = 1.0, kBoxCost = 0.75, kVoteCost = 16.0;

// Comparing a place costs about an operation for each pixel looked at, and
// a place that does not count is left after most + 1 of them at best.
double ComparingCost(const Sized& sized) {
  return 2.0 + 1.5 * static_cast<double>(std::min(sized.most + 1, sized.pixels()));
}

// One size of the picture and the cubes its anchors are chosen from, 16 and
// 32 values a side; stretched, also of only the pixels that move little
// between phases, whose alike colours are fewer.
struct PreparedSize {
  Sized sized;
  std::vector<CubeSplit> splits;
  // The boxes last made of some cubes of a split, their partners found, the
  // latest first: a pass plans again for each new frame, mostly choosing
  // the same few sets of cubes. Changed only under the store's lock
  // (TheKeptNearStore).
  struct BuiltBoxes {
    std::size_t split = 0;
    std::vector<const ColourCube*> cubes;
    std::vector<ColourBox> colours;  // of each cube's anchors, before partners split them
    std::shared_ptr<const std::vector<AnchorBox>> boxes;
  };
  static constexpr std::size_t kBuiltKept = 4;
  mutable std::vector<BuiltBoxes> built;

  const BuiltBoxes& Built(std::size_t split, const std::vector<const ColourCube*>& cubes) const {
    for (auto it = built.begin(); it != built.end(); ++it)
      if (it->split == split && it->cubes == cubes) {
        std::rotate(built.begin(), it, it + 1);
        return built.front();
      }
    std::vector<AnchorBox> boxes;
    BuiltBoxes made{split, cubes, {}, nullptr};
    for (const ColourCube* cube : cubes) {
      boxes.push_back(BoxOf(sized, splits[split], *cube));
      made.colours.push_back(boxes.back());
    }
    made.boxes = std::make_shared<const std::vector<AnchorBox>>(WithPartners(sized, boxes));
    if (built.size() == kBuiltKept) built.pop_back();
    built.insert(built.begin(), std::move(made));
    return built.front();
  }

  std::size_t BuiltBytes() const {
    std::size_t bytes = built.capacity() * sizeof(BuiltBoxes);
    for (const BuiltBoxes& made : built) {
      bytes += made.cubes.capacity() * sizeof(const ColourCube*) +
               made.colours.capacity() * sizeof(ColourBox) + sizeof(std::vector<AnchorBox>);
      for (const AnchorBox& box : *made.boxes)
        bytes += sizeof box + box.anchors.capacity() * sizeof(AnchorBox::Anchor) +
                 box.runs.capacity() * sizeof(AnchorBox::Run) +
                 box.shades.capacity() * sizeof(AnchorBox::Shade) +
                 (box.shadesOfValue.bits.capacity() + box.partnerShadesOfValue.bits.capacity()) *
                     sizeof(uint64_t);
    }
    return bytes;
  }
};

PreparedSize PreparedSizeOf(Sized sized) {
  PreparedSize size{std::move(sized), {}, {}};
  const std::vector<int32_t> spreads =
      size.sized.spread.empty() ? std::vector<int32_t>{255} : std::vector<int32_t>{8, 32, 255};
  for (const int32_t spread : spreads)
    for (const int32_t side : {16, 32})
      size.splits.push_back(SplitIntoCubes(size.sized, side, spread));
  return size;
}

// A size's cubes of each split, rated for an image sample, the least seen
// for the pixels they hold first.
struct RatedSize {
  const PreparedSize* size = nullptr;
  std::vector<std::vector<RatedCube>> splits;
};

RatedSize RatedSizeOf(const PreparedSize& size, const ImageSample& sample) {
  RatedSize rated{&size, {}};
  for (const CubeSplit& split : size.splits) {
    std::vector<RatedCube>& cubes = rated.splits.emplace_back();
    cubes.reserve(split.cubes.size());
    for (const ColourCube& cube : split.cubes)
      cubes.push_back({(sample.Within(cube.alikeLow, cube.alikeHigh) + 0.5) /
                           static_cast<double>(std::max(sample.size(), 1)),
                       &cube,
                       {}});
    std::ranges::sort(cubes, [](const RatedCube& a, const RatedCube& b) {
      return a.rate * static_cast<double>(b.cube->pixels()) <
             b.rate * static_cast<double>(a.cube->pixels());
    });
  }
  return rated;
}

// The size's cheapest cubes at a row step, not yet made into boxes; none
// when comparing every place costs less.
struct SizeChoice {
  std::size_t split = 0;
  CubeChoice choice;
  double cost = std::numeric_limits<double>::infinity();  // per place, in a walk of its own

  bool Chosen() const { return !choice.taken.empty(); }
};

SizeChoice SizeChoiceAt(RatedSize& rated, int32_t rowStep) {
  const PreparedSize& size = *rated.size;
  const Sized& sized = size.sized;
  SizeChoice best;
  if (rowStep > sized.height) return best;
  for (std::size_t i = 0; i < size.splits.size(); ++i) {
    CubeChoice choice =
        ChooseCubes(size.splits[i], rated.splits[i], sized.height, rowStep, sized.most);
    if (!choice.enough) continue;
    const double cost = (kReadCost + kBoxCost * static_cast<double>(choice.taken.size()) +
                         kVoteCost * choice.votes) /
                        rowStep;
    if (!(cost < ComparingCost(sized) && cost < best.cost)) continue;
    best = {i, std::move(choice), cost};
  }
  return best;
}

// The colour boxes of every size, merged where the box around two holds
// about no more of the image sample than the two (one box fewer saves work
// on every pixel looked at), and until there are at most kMostWalkBoxes.
std::vector<ColourBox> MergedBoxes(std::vector<ColourBox> boxes, const ImageSample& sample) {
  // In sampled pixels: two more are a thousandth of the sample.
  constexpr int32_t kMergeGrowthAtMost = 2;
  const auto around = [](const ColourBox& a, const ColourBox& b) {
    ColourBox both;
    for (std::size_t i = 0; i < 3; ++i) {
      both.low[i] = std::min(a.low[i], b.low[i]);
      both.high[i] = std::max(a.high[i], b.high[i]);
    }
    return both;
  };
  while (boxes.size() > 1) {
    std::size_t first = 0, second = 1;
    int32_t leastGrowth = std::numeric_limits<int32_t>::max();
    for (std::size_t a = 0; a < boxes.size(); ++a)
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        const ColourBox both = around(boxes[a], boxes[b]);
        const int32_t growth = sample.Within(both.low, both.high) -
                               sample.Within(boxes[a].low, boxes[a].high) -
                               sample.Within(boxes[b].low, boxes[b].high);
        if (growth < leastGrowth) {
          leastGrowth = growth;
          first = a;
          second = b;
        }
      }
    if (boxes.size() <= kMostWalkBoxes && leastGrowth > kMergeGrowthAtMost) break;
    boxes[first] = around(boxes[first], boxes[second]);
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(second));
  }
  return boxes;
}

// How a search walks the image: one walk for every size, looking at every
// rowStep-th row for the pixels in the merged boxes, each size voting with
// its own anchors; a size without boxes compares every place.
struct WalkPlan {
  std::vector<AnchorPlan> sizes;  // one for each size
  std::vector<ColourBox> boxes;   // none when no size votes
  int32_t rowStep = 1;
};

// The cheapest walk for this image sample: the row step whose anchors, of
// every size together, cost the least (the sizes' boxes taken to merge as
// far as they can); then the chosen cubes made into boxes.
WalkPlan PlanWalk(const std::vector<PreparedSize>& sizes, const ImageSample& sample) {
  std::vector<RatedSize> rated;
  for (const PreparedSize& size : sizes) rated.push_back(RatedSizeOf(size, sample));
  std::vector<SizeChoice> best;
  int32_t bestStep = 1;
  double bestCost = std::numeric_limits<double>::infinity();
  for (int32_t rowStep = 1; rowStep <= kMostRowStep; ++rowStep) {
    std::vector<SizeChoice> choices;
    double cost = 0, votes = 0;
    std::size_t boxes = 0;
    for (RatedSize& size : rated) {
      const SizeChoice& choice = choices.emplace_back(SizeChoiceAt(size, rowStep));
      if (!choice.Chosen()) {
        cost += ComparingCost(size.size->sized);
        continue;
      }
      votes += choice.choice.votes;
      boxes = std::max(boxes, choice.choice.taken.size());
    }
    if (boxes > 0)
      cost += (kReadCost + kBoxCost * static_cast<double>(boxes) + kVoteCost * votes) / rowStep;
    if (cost < bestCost) {
      bestCost = cost;
      bestStep = rowStep;
      best = std::move(choices);
    }
  }
  WalkPlan plan;
  plan.rowStep = bestStep;
  std::vector<ColourBox> colours;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    AnchorPlan& sizePlan = plan.sizes.emplace_back();
    if (!best[s].Chosen()) continue;
    const SizeChoice& choice = best[s];
    std::vector<const ColourCube*> cubes;
    for (const std::size_t c : choice.choice.taken)
      cubes.push_back(rated[s].splits[choice.split][c].cube);
    const PreparedSize::BuiltBoxes& built = sizes[s].Built(choice.split, cubes);
    sizePlan.boxes = built.boxes;
    sizePlan.rowStep = bestStep;
    sizePlan.anchorsOfRows = choice.choice.anchorsOfRows;
    colours.insert(colours.end(), built.colours.begin(), built.colours.end());
  }
  if (!colours.empty()) plan.boxes = MergedBoxes(std::move(colours), sample);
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

BoxBytes BoxBytesOf(const ColourBox& box) {
  BoxBytes bytes;
  for (int32_t i = 0; i < 3; ++i) {
    bytes.low |= static_cast<uint32_t>(box.low[i]) << (8 * i);
    bytes.span |= static_cast<uint32_t>(box.high[i] - box.low[i]) << (8 * i);
  }
  bytes.span |= 0xFF000000u;
  return bytes;
}

// A block of pixels of a row that holds pixels in a box: its first column
// and which of its pixels lie in one, a bit each.
struct HitBlock {
  int32_t x;
  uint32_t pixels;
};

#if defined(__SSE2__)
template <std::size_t Boxes>
int32_t BlocksInBoxesSse2(const uint8_t* row, int32_t width, const BoxBytes* boxes,
                          std::vector<HitBlock>& blocks) {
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
    uint32_t in = 0;
    for (int32_t v = 0; v < 4; ++v) {
      const __m128i pixels =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * (x + 4 * v)));
      __m128i inVector = zero;
      for (std::size_t b = 0; b < Boxes; ++b)
        inVector = _mm_or_si128(
            inVector,
            _mm_cmpeq_epi32(_mm_subs_epu8(_mm_sub_epi8(pixels, lows[b]), spans[b]), zero));
      in |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(inVector))) << (4 * v);
    }
    if (in != 0) blocks.push_back({x, in});
  }
  return x;
}
#endif

#if defined(YF_NEAR_SEARCH_AVX2)
template <std::size_t Boxes>
__attribute__((target("avx2"))) int32_t BlocksInBoxesAvx2(const uint8_t* row, int32_t width,
                                                          const BoxBytes* boxes,
                                                          std::vector<HitBlock>& blocks) {
  __m256i lows[Boxes], spans[Boxes];
  for (std::size_t b = 0; b < Boxes; ++b) {
    lows[b] = _mm256_set1_epi32(static_cast<int32_t>(boxes[b].low));
    spans[b] = _mm256_set1_epi32(static_cast<int32_t>(boxes[b].span));
  }
  const __m256i zero = _mm256_setzero_si256();
  int32_t x = 0;
  // A pixel is in a box when all four bytes of its difference are 0: the
  // least difference over the block's pixels in each lane is 0 when any is,
  // so one comparison serves the block; the few blocks with one are looked
  // at again for which.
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
    if (_mm256_testz_si256(in, in)) continue;
    uint32_t pixelsIn = 0;
    for (int32_t v = 0; v < 4; ++v) {
      const __m256i pixels =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * (x + 8 * v)));
      __m256i fewest = _mm256_set1_epi32(-1);
      for (std::size_t b = 0; b < Boxes; ++b)
        fewest =
            _mm256_min_epu32(fewest, _mm256_subs_epu8(_mm256_sub_epi8(pixels, lows[b]), spans[b]));
      pixelsIn |= static_cast<uint32_t>(
                      _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(fewest, zero))))
                  << (8 * v);
    }
    blocks.push_back({x, pixelsIn});
  }
  return x;
}

bool NearSearchHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

// Appends to `blocks` each block of the row that holds a pixel in any of the
// boxes (one to kMostWalkBoxes of them); gives the column where the blocks
// end: the pixels from there on are left to the caller.
int32_t BlocksInBoxes(const uint8_t* row, int32_t width, const std::vector<BoxBytes>& boxes,
                      std::vector<HitBlock>& blocks) {
#if defined(YF_NEAR_SEARCH_AVX2)
  if (NearSearchHasAvx2()) {
    switch (boxes.size()) {
      case 1:
        return BlocksInBoxesAvx2<1>(row, width, boxes.data(), blocks);
      case 2:
        return BlocksInBoxesAvx2<2>(row, width, boxes.data(), blocks);
      case 3:
        return BlocksInBoxesAvx2<3>(row, width, boxes.data(), blocks);
      default:
        return BlocksInBoxesAvx2<4>(row, width, boxes.data(), blocks);
    }
  }
#endif
#if defined(__SSE2__)
  switch (boxes.size()) {
    case 1:
      return BlocksInBoxesSse2<1>(row, width, boxes.data(), blocks);
    case 2:
      return BlocksInBoxesSse2<2>(row, width, boxes.data(), blocks);
    case 3:
      return BlocksInBoxesSse2<3>(row, width, boxes.data(), blocks);
    default:
      return BlocksInBoxesSse2<4>(row, width, boxes.data(), blocks);
  }
#else
  (void)row;
  (void)width;
  (void)boxes;
  (void)blocks;
  return 0;
#endif
}

// ---------------------------------------------------------------------------
// The walk over the places of every size.

// A pixel the walk found in a box, and its colour.
struct Hit {
  int32_t x;
  Colour colour;
};

// The pixels of the row that lie in any of the boxes.
class BoxLook {
 public:
  explicit BoxLook(const std::vector<ColourBox>& boxes) : boxes_(boxes) {
    for (const ColourBox& box : boxes_) bytes_.push_back(BoxBytesOf(box));
  }

  bool Empty() const { return boxes_.empty(); }

  void Find(const uint8_t* row, int32_t width, std::vector<Hit>& hits) {
    blocks_.clear();
    const int32_t end = BlocksInBoxes(row, width, bytes_, blocks_);
    for (const HitBlock& block : blocks_)
      for (uint32_t in = block.pixels; in != 0; in &= in - 1) {
        const int32_t x = block.x + std::countr_zero(in);
        hits.push_back({x, ColourAt(row + 4 * x)});
      }
    for (int32_t x = end; x < width; ++x) Keep(row, x, hits);
  }

 private:
  void Keep(const uint8_t* row, int32_t x, std::vector<Hit>& hits) const {
    const Colour colour = ColourAt(row + 4 * x);
    for (const ColourBox& box : boxes_)
      if (box.Holds(colour)) {
        hits.push_back({x, colour});
        return;
      }
  }

  const std::vector<ColourBox>& boxes_;
  std::vector<BoxBytes> bytes_;
  std::vector<HitBlock> blocks_;
};

// One size's part of the walk. The walk goes over the image rows from the
// bottom up: a place's votes all come from its own rows, so once the walk has
// passed a place's top row its votes are all in. Votes are kept for the rows
// of places the picture's height spans, as differences along each line (a
// run of places gets one more at its first and one less after its last),
// summed when the line is done. They are counted in 16 bits that wrap: the
// sums, the votes themselves, never exceed the most any place can have,
// which fits. Each line marks the blocks of places that hold a difference,
// a byte each (a plain store: a bit would make each vote wait for the last),
// so the sum skips the rest.
class SizeWalk {
 public:
  SizeWalk(const BgraView& image, const Sized& sized, int32_t tolerance, const AnchorPlan& plan)
      : image_(image),
        sized_(sized),
        compare_(image, sized, tolerance),
        placesWide_(image.width - sized.width + 1),
        placeRows_(image.height - sized.height + 1),
        plan_(plan) {
    if (!plan_.HasBoxes()) return;
    // and the entry after the last, in whole blocks
    wide_ =
        (static_cast<std::size_t>(placesWide_) + kPlacesOfBlock) / kPlacesOfBlock * kPlacesOfBlock;
    blocks_ = (wide_ / kPlacesOfBlock + kMarksAtOnce - 1) / kMarksAtOnce * kMarksAtOnce;
    const auto rows = static_cast<std::size_t>(sized_.height);
    votes_.assign(wide_ * rows, 0);
    marked_.assign(MarksStride() * rows, 0);
    lineVotes_.resize(rows);
    lineMarks_.resize(rows);
  }

  bool Votes() const { return plan_.HasBoxes(); }

  // The votes of the pixels found on image row y, one the walk looks at.
  void Vote(int32_t y, const std::vector<Hit>& hits) {
    if (hits.empty()) return;
    PointLinesAt(y);
    // A pixel this far from the sides votes for whole runs of places.
    const int32_t whollyFrom = sized_.width - 1, whollyTo = placesWide_ - 1;
    for (const Hit& hit : hits) {
      const bool whole = hit.x >= whollyFrom && hit.x <= whollyTo;
      for (const AnchorBox& box : *plan_.boxes) {
        if (!box.Holds(hit.colour)) continue;
        Colour partner = 0;
        if (!box.Lone()) {
          // Outside the image there is no place whose partner could lie.
          const int32_t px = hit.x + box.partner.columns, py = y + box.partner.rows;
          if (px < 0 || px >= image_.width || py < 0 || py >= image_.height) continue;
          partner = ColourAt(image_.row(py) + 4 * static_cast<std::ptrdiff_t>(px));
          if (!box.partners.Holds(partner)) continue;
        }
        ForEachAlikeShade(box, hit.colour, partner, [&](const AnchorBox::Shade& shade) {
          const AnchorBox::Run* first = box.runs.data() + shade.first;
          const AnchorBox::Run* end = box.runs.data() + shade.end;
          if (whole)
            VoteRuns<true>(first, end, hit.x, placesWide_, BlockStride(), lineVotes_.data(),
                           lineMarks_.data());
          else
            VoteRuns<false>(first, end, hit.x, placesWide_, BlockStride(), lineVotes_.data(),
                            lineMarks_.data());
        });
      }
    }
  }

  // Compares the places of image row y (the picture's top row on it) that
  // could count: with enough votes, or every one when the size has no
  // anchors. onPlace(place, unlike) gives the most unlike pixels a later
  // place may have to be of use, below 0 when none is; what it gave last is
  // returned.
  template <typename OnPlace>
  int64_t Settle(int32_t y, int64_t most, const OnPlace& onPlace) {
    if (y >= placeRows_) return most;
    if (!Votes()) {
      for (int32_t x = 0; x < placesWide_ && most >= 0; ++x) most = CompareAt(x, y, most, onPlace);
      return most;
    }
    const std::size_t line = static_cast<std::size_t>(y) % static_cast<std::size_t>(sized_.height);
    uint16_t* lineVotes = votes_.data() + line * kPlacesOfBlock;
    uint8_t* marks = marked_.data() + line * MarksStride() + 1;
    // Most lines have no vote.
    if (std::exchange(marks[-1], 0) == 0) return most;
    // The rows looked at put the anchors of picture rows r with
    // (y + r) % step == 0 on this line's places.
    const int32_t step = plan_.rowStep;
    const int64_t seen = plan_.anchorsOfRows[static_cast<std::size_t>((step - y % step) % step)];
    uint16_t sum = 0;      // the votes of the place before `next`
    std::size_t next = 0;  // the first place not yet looked at
    for (std::size_t first = 0; first < blocks_; first += kMarksAtOnce) {
      for (uint32_t bits = TakeMarks(marks + first); bits != 0; bits &= bits - 1) {
        // A size with no place of use left is walked no more.
        if (most < 0) return most;
        const std::size_t begin =
            (first + static_cast<std::size_t>(std::countr_zero(bits))) * kPlacesOfBlock;
        // Between the marked blocks the votes stay as they are.
        if (sum >= seen - most)
          for (std::size_t x = next; x < begin && most >= 0 && sum >= seen - most; ++x)
            most = CompareAt(static_cast<int32_t>(x), y, most, onPlace);
        std::array<uint16_t, kPlacesOfBlock> votes{};
        uint16_t* block = lineVotes + begin / kPlacesOfBlock * BlockStride();
        for (uint32_t lanes = SumBlock(block, sum, seen - most, votes); lanes != 0;
             lanes &= lanes - 1) {
          const std::size_t lane = static_cast<std::size_t>(std::countr_zero(lanes));
          const auto x = static_cast<int32_t>(begin + lane);
          if (x < placesWide_ && most >= 0 && votes[lane] >= seen - most)
            most = CompareAt(x, y, most, onPlace);
        }
        next = begin + kPlacesOfBlock;
      }
    }
    return most;
  }

 private:
  // Votes are summed a vector at a time: eight 16-bit counts.
  static constexpr std::size_t kPlacesOfBlock = 8;

  std::size_t BlockStride() const {
    return kPlacesOfBlock * static_cast<std::size_t>(sized_.height);
  }
  static constexpr std::size_t kMarksAtOnce = 16;

  // A line's marks and the byte before them that says it has any.
  std::size_t MarksStride() const { return blocks_ + 1; }

  // The marked blocks of the next kMarksAtOnce, a bit each, the marks cleared.
  static uint32_t TakeMarks(uint8_t* marks) {
#if defined(__SSE2__)
    auto* at = reinterpret_cast<__m128i*>(marks);
    const __m128i none = _mm_cmpeq_epi8(_mm_loadu_si128(at), _mm_setzero_si128());
    const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(none)) ^ 0xFFFFu;
    if (bits != 0) _mm_storeu_si128(at, _mm_setzero_si128());
    return bits;
#else
    uint32_t bits = 0;
    for (std::size_t i = 0; i < kMarksAtOnce; ++i)
      if (std::exchange(marks[i], 0) != 0) bits |= 1u << i;
    return bits;
#endif
  }

  // Turns the block's differences into the votes of its places, `sum` being
  // the place's before, into `votes`, and clears them; gives the lanes with
  // at least `enough` votes, a bit each, and leaves the last place's votes
  // in `sum`.
  static uint32_t SumBlock(uint16_t* differences, uint16_t& sum, int64_t enough,
                           std::array<uint16_t, kPlacesOfBlock>& votes) {
    const auto least = static_cast<uint16_t>(std::clamp<int64_t>(enough, 1, 0xFFFF));
#if defined(__SSE2__)
    auto* at = reinterpret_cast<__m128i*>(differences);
    __m128i v = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_setzero_si128());
    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi16(v, _mm_set1_epi16(static_cast<int16_t>(sum)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(votes.data()), v);
    sum = votes[kPlacesOfBlock - 1];
    // Saturating: least - votes is 0 where there are enough.
    const __m128i lacking = _mm_subs_epu16(_mm_set1_epi16(static_cast<int16_t>(least)), v);
    const __m128i enoughLanes = _mm_cmpeq_epi16(lacking, _mm_setzero_si128());
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_packs_epi16(enoughLanes, _mm_setzero_si128())));
#else
    uint32_t lanes = 0;
    for (std::size_t i = 0; i < kPlacesOfBlock; ++i) {
      sum = static_cast<uint16_t>(sum + differences[i]);
      differences[i] = 0;
      votes[i] = sum;
      if (sum >= least) lanes |= 1u << i;
    }
    return lanes;
#endif
  }

  // For each picture row r, the votes and marks of the line of places whose
  // row r lies on image row y: line (y - r) % rows; none where y - r is no
  // row of places.
  void PointLinesAt(int32_t y) {
    const int32_t rows = sized_.height;
    int32_t line = y % rows;  // of place row y - r, one less for each r
    for (int32_t r = 0; r < rows; ++r, line = line == 0 ? rows - 1 : line - 1) {
      const int32_t placeRow = y - r;
      const auto i = static_cast<std::size_t>(r);
      const bool onPlaces = placeRow >= 0 && placeRow < placeRows_;
      lineVotes_[i] =
          onPlaces ? votes_.data() + static_cast<std::size_t>(line) * kPlacesOfBlock : nullptr;
      lineMarks_[i] =
          onPlaces ? marked_.data() + static_cast<std::size_t>(line) * MarksStride() + 1 : nullptr;
    }
  }

  // A pixel at column x alike the anchors of these runs votes for the places
  // that put one of them on it; `Whole`: the pixel lies far enough from the
  // sides that every such place is in the image. Static, and given what it
  // needs, so that nothing is read again after each store.
  template <bool Whole>
  static void VoteRuns(const AnchorBox::Run* run, const AnchorBox::Run* end, int32_t x,
                       int32_t placesWide, std::size_t blockStride, uint16_t* const* lineVotes,
                       uint8_t* const* lineMarks) {
    const auto at = [blockStride](int32_t place) {
      const auto p = static_cast<std::size_t>(place);
      return p / kPlacesOfBlock * blockStride + p % kPlacesOfBlock;
    };
    for (; run != end; ++run) {
      uint16_t* votes = lineVotes[run->row];
      if (votes == nullptr) continue;
      int32_t from = x - run->columnLast;
      int32_t to = x - run->columnFirst;
      if (!Whole) {
        from = std::max(0, from);
        to = std::min(placesWide - 1, to);
        if (from > to) continue;
      }
      ++votes[at(from)];
      --votes[at(to + 1)];
      uint8_t* marks = lineMarks[run->row];
      marks[-1] = 1;
      marks[static_cast<std::size_t>(from) / kPlacesOfBlock] = 1;
      marks[static_cast<std::size_t>(to + 1) / kPlacesOfBlock] = 1;
    }
  }

  template <typename OnPlace>
  int64_t CompareAt(int32_t x, int32_t y, int64_t most, const OnPlace& onPlace) const {
    const int64_t unlike = compare_.Unlike(x, y, most);
    return unlike <= most ? onPlace(Point{x, y}, unlike) : most;
  }

  // Calls onShade for each of the box's shades alike `colour`, a colour in
  // the box, whose partners' colours hold `partner`, a colour in their box
  // (any, for lone anchors).
  template <typename OnShade>
  static void ForEachAlikeShade(const AnchorBox& box, Colour colour, Colour partner,
                                const OnShade& onShade) {
    const std::size_t words = box.shadeWords;
    const uint64_t* blue = box.shadesOfValue.Of(0, Channel(colour, 0), words);
    const uint64_t* green = box.shadesOfValue.Of(1, Channel(colour, 1), words);
    const uint64_t* red = box.shadesOfValue.Of(2, Channel(colour, 2), words);
    const auto each = [&](std::size_t w, uint64_t alike) {
      for (; alike != 0; alike &= alike - 1)
        onShade(box.shades[w * 64 + static_cast<std::size_t>(std::countr_zero(alike))]);
    };
    if (box.Lone()) {
      for (std::size_t w = 0; w < words; ++w) each(w, blue[w] & green[w] & red[w]);
      return;
    }
    const uint64_t* partnerBlue = box.partnerShadesOfValue.Of(0, Channel(partner, 0), words);
    const uint64_t* partnerGreen = box.partnerShadesOfValue.Of(1, Channel(partner, 1), words);
    const uint64_t* partnerRed = box.partnerShadesOfValue.Of(2, Channel(partner, 2), words);
    for (std::size_t w = 0; w < words; ++w)
      each(w, blue[w] & green[w] & red[w] & partnerBlue[w] & partnerGreen[w] & partnerRed[w]);
  }

  const BgraView& image_;
  const Sized& sized_;
  PlaceCompare compare_;
  int32_t placesWide_;
  int32_t placeRows_;
  const AnchorPlan& plan_;
  std::size_t wide_ = 0, blocks_ = 0;
  // The votes of the lines, a block of places of each line after another:
  // [(place / kPlacesOfBlock * rows + line) * kPlacesOfBlock + place % kPlacesOfBlock].
  // A pixel's votes fall on many lines but on few blocks of places.
  std::vector<uint16_t> votes_;
  // [line * MarksStride() + 1 + block]: not 0 where marked; the byte before
  // a line's marks is not 0 when it has any.
  std::vector<uint8_t> marked_;
  std::vector<uint16_t*> lineVotes_;  // PointLinesAt
  std::vector<uint8_t*> lineMarks_;
};

// Walks the image once for all the sizes, from the bottom row up. mostOf(s)
// gives the most unlike pixels a place of size s may have to be of use
// (below 0: none is), onPlace(s, place, unlike) takes a place that counts.
// Each size's places come in the exact search's order.
template <typename MostOf, typename OnPlace>
void WalkSizes(const BgraView& image, std::vector<SizeWalk>& sizes, const WalkPlan& plan,
               const MostOf& mostOf, const OnPlace& onPlace) {
  BoxLook look(plan.boxes);
  std::vector<Hit> hits;
  for (int32_t y = image.height - 1; y >= 0; --y) {
    bool left = false;
    if (!look.Empty() && y % plan.rowStep == 0) {
      hits.clear();
      look.Find(image.row(y), image.width, hits);
      for (std::size_t s = 0; s < sizes.size(); ++s)
        if (sizes[s].Votes() && mostOf(s) >= 0) sizes[s].Vote(y, hits);
    }
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      const int64_t most = mostOf(s);
      if (most < 0) continue;
      left |= sizes[s].Settle(y, most, [&](Point place, int64_t unlike) {
        onPlace(s, place, unlike);
        return mostOf(s);
      }) >= 0;
    }
    if (!left) return;
  }
}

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
    sizes.push_back(SizedOf(picture, percent, options.sharePercent, options.tolerance));
    if (!SizeRefusal(sizes.back(), picture, options).empty()) return {};
  }
  return sizes;
}

bool SizeFits(const BgraView& image, const Sized& sized) {
  return sized.width <= image.width && sized.height <= image.height;
}

// ---------------------------------------------------------------------------
// What is kept of each picture between searches.

// A pass looks for the same pictures in every frame: each is kept scaled,
// judged plain or not and split into cubes, with a copy of its bytes, which
// tells it again whatever memory it lies in, and the anchors planned for the
// last image sample. What is kept is bounded by its bytes, the least
// recently used going first; a picture too large for the whole bound is
// prepared for its search alone.
constexpr std::size_t kKeptNearBytesAtMost = std::size_t{32} << 20;
constexpr std::size_t kKeptNearPicturesAtMost = 128;

struct PreparedPicture {
  // What it was prepared from.
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;  // the rows, unpadded
  int32_t tolerance = 0;
  double sharePercent = 0;
  std::vector<int32_t> scalePercents;

  std::string refusal;              // why it cannot be searched near, or ""
  std::vector<PreparedSize> sizes;  // one for each scale; none when refused
  std::size_t preparedBytes = 0;    // what Prepare made
  std::size_t keptBytes = 0;        // that, and the sizes' boxes made since

  // The walk planned for the image sample of serial `plannedFor` (0: none).
  uint64_t plannedFor = 0;
  std::shared_ptr<const WalkPlan> walk;

  bool Holds(const BgraView& picture, const NearOptions& options) const {
    if (width != picture.width || height != picture.height || tolerance != options.tolerance ||
        sharePercent != options.sharePercent || scalePercents != options.scalePercents)
      return false;
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(width);
    for (int32_t r = 0; r < height; ++r)
      if (std::memcmp(bytes.data() + rowBytes * static_cast<std::size_t>(r), picture.row(r),
                      rowBytes) != 0)
        return false;
    return true;
  }
};

std::shared_ptr<PreparedPicture> Prepare(const BgraView& picture, const NearOptions& options) {
  auto prepared = std::make_shared<PreparedPicture>();
  prepared->width = picture.width;
  prepared->height = picture.height;
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(picture.width);
  prepared->bytes.resize(rowBytes * static_cast<std::size_t>(picture.height));
  for (int32_t r = 0; r < picture.height; ++r)
    std::memcpy(prepared->bytes.data() + rowBytes * static_cast<std::size_t>(r), picture.row(r),
                rowBytes);
  prepared->tolerance = options.tolerance;
  prepared->sharePercent = options.sharePercent;
  prepared->scalePercents = options.scalePercents;
  std::vector<Sized> sizes;
  for (const int32_t percent : options.scalePercents) {
    sizes.push_back(SizedOf(picture, percent, options.sharePercent, options.tolerance));
    prepared->refusal = SizeRefusal(sizes.back(), picture, options);
    if (!prepared->refusal.empty()) break;
  }
  if (prepared->refusal.empty())
    for (Sized& sized : sizes) prepared->sizes.push_back(PreparedSizeOf(std::move(sized)));
  std::size_t bytes =
      sizeof(PreparedPicture) + prepared->bytes.capacity() + prepared->refusal.capacity();
  for (const PreparedSize& size : prepared->sizes) {
    bytes += sizeof(PreparedSize) + size.sized.colours.capacity() * sizeof(Colour) +
             size.sized.spread.capacity() +
             (size.sized.alikeLeast.capacity() + size.sized.alikeMost.capacity()) * sizeof(Colour);
    for (const std::vector<Colour>& phase : size.sized.otherPhases)
      bytes += sizeof phase + phase.capacity() * sizeof(Colour);
    for (const CubeSplit& split : size.splits)
      bytes +=
          split.pixels.capacity() * sizeof(uint32_t) + split.cubes.capacity() * sizeof(ColourCube);
  }
  prepared->preparedBytes = prepared->keptBytes = bytes;
  return prepared;
}

class KeptNearPictures {
 public:
  std::shared_ptr<PreparedPicture> Of(const BgraView& picture, const NearOptions& options) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if ((*it)->Holds(picture, options)) {
        std::rotate(kept_.begin(), it, it + 1);  // the latest first
        return kept_.front();
      }
    std::shared_ptr<PreparedPicture> prepared = Prepare(picture, options);
    if (prepared->keptBytes > kKeptNearBytesAtMost) return prepared;
    bytes_ += prepared->keptBytes;
    kept_.insert(kept_.begin(), prepared);
    while (kept_.size() > kKeptNearPicturesAtMost || bytes_ > kKeptNearBytesAtMost) {
      bytes_ -= kept_.back()->keptBytes;
      kept_.pop_back();
    }
    return prepared;
  }

  // Counts again what a kept picture takes, its sizes having made boxes
  // (PreparedSize::built), and drops the least recently used others while
  // the whole is over the bound.
  void Recount(PreparedPicture& picture) {
    const auto it = std::ranges::find_if(
        kept_, [&](const std::shared_ptr<PreparedPicture>& p) { return p.get() == &picture; });
    if (it == kept_.end()) return;
    std::size_t builtBytes = 0;
    for (const PreparedSize& size : picture.sizes) builtBytes += size.BuiltBytes();
    bytes_ = bytes_ - picture.keptBytes + picture.preparedBytes + builtBytes;
    picture.keptBytes = picture.preparedBytes + builtBytes;
    while (bytes_ > kKeptNearBytesAtMost && kept_.back().get() != &picture) {
      bytes_ -= kept_.back()->keptBytes;
      kept_.pop_back();
    }
  }

  // The counts of the sample and its serial, the same as the last time when
  // the sampled cubes are.
  std::pair<const ImageSample*, uint64_t> SampleOf(SampleCubes cubes) {
    if (!sample_ || cubes != sampled_) {
      sample_ = std::make_unique<ImageSample>(cubes);
      sampled_ = std::move(cubes);
      ++serial_;
    }
    return {sample_.get(), serial_};
  }

 private:
  std::vector<std::shared_ptr<PreparedPicture>> kept_;  // the latest first
  std::size_t bytes_ = 0;                               // of every entry of kept_
  SampleCubes sampled_;
  std::unique_ptr<ImageSample> sample_;
  uint64_t serial_ = 0;
};

// Threads search the same pictures, so one store serves them all, behind its
// lock. It is never destroyed: a search running while the process ends finds
// it whole (and MinGW frees a thread's thread_local storage before its
// destructors run, so it cannot be a thread's own).
struct KeptNearStore {
  std::mutex mutex;
  KeptNearPictures pictures;
};

KeptNearStore& TheKeptNearStore() {
  static auto* const store = new KeptNearStore;
  return *store;
}

std::string KeptRefusal(const BgraView& picture, const NearOptions& options) {
  KeptNearStore& store = TheKeptNearStore();
  std::lock_guard lock(store.mutex);
  return store.pictures.Of(picture, options)->refusal;
}

// What a search of the image for the picture works from: the prepared
// picture (it holds what the plan points into) and the walk planned; no walk
// when the picture is refused.
struct SearchPlan {
  std::shared_ptr<const PreparedPicture> picture;
  std::shared_ptr<const WalkPlan> walk;
};

SearchPlan PlanSearch(const BgraView& image, const BgraView& picture, const NearOptions& options) {
  SampleCubes cubes = SampleCubesOf(image);
  KeptNearStore& store = TheKeptNearStore();
  std::lock_guard lock(store.mutex);
  const std::shared_ptr<PreparedPicture> prepared = store.pictures.Of(picture, options);
  if (!prepared->refusal.empty()) return {prepared, nullptr};
  const auto [sample, serial] = store.pictures.SampleOf(std::move(cubes));
  if (prepared->plannedFor != serial || !prepared->walk) {
    prepared->walk = std::make_shared<const WalkPlan>(PlanWalk(prepared->sizes, *sample));
    prepared->plannedFor = serial;
    store.pictures.Recount(*prepared);
  }
  return {prepared, prepared->walk};
}

// Drops from `found` each place that overlaps a better one, keeping the
// exact search's order. Comparing every pair costs too much for many places;
// then each size's places are ranked from the best on a grid of its own, and
// the best rank within reach of each place is taken from sliding minima.
std::vector<Found> KeepBestOfOverlapping(std::vector<Found> found, const BgraView& image,
                                         const std::vector<PreparedSize>& prepared) {
  std::vector<std::pair<int32_t, int32_t>> sizes;  // width, height
  for (const PreparedSize& size : prepared) sizes.emplace_back(size.sized.width, size.sized.height);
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
    grids[s].wide = std::max(0, image.width - sizes[s].first + 1);
    grids[s].rows = std::max(0, image.height - sizes[s].second + 1);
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
                     1 - sizes[b].first, sizes[a].first - 1);
      std::vector<int32_t> column(static_cast<std::size_t>(ga.rows));
      for (int32_t x = 0; x < ga.wide; ++x) {
        slidingLeast(across.data() + x, gb.rows, ga.wide, column.data(), ga.rows, 1,
                     1 - sizes[b].second, sizes[a].second - 1);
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
  return KeptRefusal(picture, options);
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

namespace {

// Where a window stretched to `percent` puts a picture's pixels, along one
// axis. The picture's first pixel lies at x0 in the window, and the
// stretched window's pixel X samples it at (X + 1/2) * 100 / percent - 1/2,
// so the picture's pixels fall between the stretched ones at a phase that
// x0 * percent / 100 leaves after the point: q phases, q the denominator of
// percent / 100, at most four of them taken (an eighth of a pixel from any).
// Its first stretched pixel is X0 = x0 * percent / 100 rounded half down,
// and the stretched pixel X0 + d samples the picture at
// (d + 1/2) * 100 / percent - 1/2 + g * 100 / (n * percent), g the phase's
// rounding in n-ths: in whole steps of 1 / (2 * percent * n) of a pixel.
class StretchAxis {
 public:
  StretchAxis(int32_t side, int32_t percent)
      : side_(side), percent_(percent), phases_(std::min(100 / std::gcd(percent, 100), 4)) {
    // The stretched pixels each phase samples inside the picture, and of
    // those, the ones every phase does.
    first_ = 0;
    last_ = -1;
    const int32_t reach = (side * percent + 99) / 100 + 2;
    for (int32_t k = 0; k < phases_; ++k) {
      int32_t first = reach, last = -1;
      for (int32_t d = 0; d <= reach; ++d)
        if (Inside(Position(d, k))) {
          first = std::min(first, d);
          last = d;
        }
      if (k == 0) {
        first_ = first;
        last_ = last;
      } else {
        first_ = std::max(first_, first);
        last_ = std::min(last_, last);
      }
    }
  }

  int32_t phases() const { return phases_; }
  int32_t first() const { return first_; }
  int32_t kept() const { return std::max(0, last_ - first_ + 1); }
  int64_t steps() const { return 2 * int64_t{percent_} * phases_; }

  struct Tap {
    int32_t low, high;
    int64_t weight;  // of `high`, in steps
  };
  // The kept pixel i of phase k.
  Tap TapOf(int32_t i, int32_t k) const {
    const int64_t at = Position(first_ + i, k);
    Tap tap{static_cast<int32_t>(at / steps()), 0, at % steps()};
    tap.high = std::min(tap.low + 1, side_ - 1);
    return tap;
  }

 private:
  // The phase's rounding: a fraction k / n of a pixel past a whole one is
  // rounded down up to a half, else up.
  int64_t Rounding(int32_t k) const { return 2 * k <= phases_ ? -k : phases_ - k; }
  int64_t Position(int32_t d, int32_t k) const {
    return ((2 * int64_t{d} + 1) * 100 - percent_) * phases_ + 200 * Rounding(k);
  }
  bool Inside(int64_t at) const { return at >= 0 && at <= int64_t{side_ - 1} * steps(); }

  int32_t side_, percent_, phases_;
  int32_t first_ = 0, last_ = -1;
};

BgraImage StretchedPhase(const BgraView& picture, const StretchAxis& across,
                         const StretchAxis& down, int32_t kx, int32_t ky) {
  BgraImage phase;
  phase.width = across.kept();
  phase.height = down.kept();
  phase.pixels.assign(phase.stride() * static_cast<std::size_t>(phase.height), 0);
  const int64_t whole = across.steps() * down.steps();
  for (int32_t y = 0; y < phase.height; ++y) {
    const StretchAxis::Tap v = down.TapOf(y, ky);
    const uint8_t* top = picture.row(v.low);
    const uint8_t* bottom = picture.row(v.high);
    uint8_t* out = phase.row(y);
    for (int32_t x = 0; x < phase.width; ++x) {
      const StretchAxis::Tap h = across.TapOf(x, kx);
      for (int32_t c = 0; c < 3; ++c) {
        const int64_t upper =
            top[4 * h.low + c] * (across.steps() - h.weight) + top[4 * h.high + c] * h.weight;
        const int64_t lower =
            bottom[4 * h.low + c] * (across.steps() - h.weight) + bottom[4 * h.high + c] * h.weight;
        const int64_t sum = upper * (down.steps() - v.weight) + lower * v.weight;
        out[4 * x + c] = static_cast<uint8_t>((sum + whole / 2) / whole);
      }
    }
  }
  return phase;
}

}  // namespace

std::vector<BgraImage> StretchedPictures(const BgraView& picture, int32_t percent) {
  if (!ViewHoldsPixels(picture) || percent < kLeastNearScalePercent ||
      percent > kMostNearScalePercent)
    return {};
  if (percent == 100) {
    std::vector<BgraImage> same;
    same.push_back(ScalePictureBilinear(picture, 100));
    return same;
  }
  const StretchAxis across(picture.width, percent), down(picture.height, percent);
  if (across.kept() == 0 || down.kept() == 0) return {};
  std::vector<BgraImage> phases;
  for (int32_t ky = 0; ky < down.phases(); ++ky)
    for (int32_t kx = 0; kx < across.phases(); ++kx)
      phases.push_back(StretchedPhase(picture, across, down, kx, ky));
  return phases;
}

namespace {

// The walk's part for each size that fits in the image, and which of the
// options' scales each is.
struct SizeWalks {
  std::vector<SizeWalk> walks;
  std::vector<std::size_t> scales;
};

SizeWalks SizeWalksOf(const BgraView& image, const SearchPlan& plan, int32_t tolerance) {
  SizeWalks of;
  const std::vector<PreparedSize>& sizes = plan.picture->sizes;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const Sized& sized = sizes[s].sized;
    if (!SizeFits(image, sized)) continue;
    of.walks.emplace_back(image, sized, tolerance, plan.walk->sizes[s]);
    of.scales.push_back(s);
  }
  return of;
}

}  // namespace

std::optional<NearMatch> FindNearTemplate(const BgraView& image, const BgraView& picture,
                                          const NearOptions& options) {
  if (!OptionsInRange(options) || !ViewHoldsPixels(picture) || !ViewHoldsPixels(image))
    return std::nullopt;
  const SearchPlan plan = PlanSearch(image, picture, options);
  if (!plan.walk) return std::nullopt;
  const std::vector<PreparedSize>& sizes = plan.picture->sizes;
  SizeWalks walks = SizeWalksOf(image, plan, options.tolerance);
  std::optional<Found> best;
  // Only a place better than the best so far is of use: fewer unlike pixels
  // for its size than the best's share, or as few at an earlier scale (a
  // size's own places come in order, so a later one of the best's scale or
  // after never wins a tie).
  const auto mostOf = [&](std::size_t w) -> int64_t {
    const std::size_t s = walks.scales[w];
    const Sized& sized = sizes[s].sized;
    if (!best) return sized.most;
    const int64_t bestPixels = int64_t{best->match.width} * best->match.height;
    const int64_t product = best->match.unlike * sized.pixels();
    const int64_t most = s < best->scale ? product / bestPixels
                         : product == 0  ? -1
                                         : (product - 1) / bestPixels;
    return std::min(sized.most, most);
  };
  WalkSizes(image, walks.walks, *plan.walk, mostOf,
            [&](std::size_t w, Point place, int64_t unlike) {
              const std::size_t s = walks.scales[w];
              best = Found{MatchAt(sizes[s].sized, place, unlike), s};
            });
  if (!best) return std::nullopt;
  return best->match;
}

void FindAllNearTemplates(const BgraView& image, const BgraView& picture,
                          const NearOptions& options, std::vector<NearMatch>& out) {
  if (!OptionsInRange(options) || !ViewHoldsPixels(picture) || !ViewHoldsPixels(image)) return;
  const SearchPlan plan = PlanSearch(image, picture, options);
  if (!plan.walk) return;
  const std::vector<PreparedSize>& sizes = plan.picture->sizes;
  SizeWalks walks = SizeWalksOf(image, plan, options.tolerance);
  std::vector<Found> found;
  WalkSizes(
      image, walks.walks, *plan.walk,
      [&](std::size_t w) { return sizes[walks.scales[w]].sized.most; },
      [&](std::size_t w, Point place, int64_t unlike) {
        const std::size_t s = walks.scales[w];
        found.push_back({MatchAt(sizes[s].sized, place, unlike), s});
      });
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

int64_t UnlikeStretchedAt(const BgraView& image, const BgraView& picture, int32_t percent,
                          Point place, int32_t tolerance) {
  int64_t least = -1;
  for (const BgraImage& phase : StretchedPictures(picture, percent)) {
    const int64_t unlike = UnlikePixelsAt(image, phase.view(), place, tolerance);
    if (unlike >= 0 && (least < 0 || unlike < least)) least = unlike;
  }
  return least;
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
        int64_t unlike = std::numeric_limits<int64_t>::max();
        sized.ForEachPhase([&](const std::vector<Colour>& colours) {
          int64_t phaseUnlike = 0;
          for (int32_t r = 0; r < sized.height; ++r)
            for (int32_t c = 0; c < sized.width; ++c)
              if (!Alike(ColourAt(image.row(y + r) + 4 * (x + c)), colours[sized.IndexOf(c, r)],
                         tolerance))
                ++phaseUnlike;
          unlike = std::min(unlike, phaseUnlike);
          return true;
        });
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

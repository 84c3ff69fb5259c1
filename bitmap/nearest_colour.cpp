#include "bitmap/nearest_colour.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "bitmap/palette.h"
#include "core/colour.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace yunfan {
namespace {

// Channels are handled in table order: blue, green, red.
constexpr int kChannels = 3;

// A colour is a pixel word with its fourth byte cleared.
using Colour = BgraPixel;
constexpr uint32_t kColourMask = 0x00FFFFFF;

constexpr Colour MakeColour(uint8_t blue, uint8_t green, uint8_t red) {
  return BgraPixel::FromRgb(red, green, blue);
}

int SquaredDistance(const uint8_t* entry, int blue, int green, int red) {
  const int db = blue - entry[0], dg = green - entry[1], dr = red - entry[2];
  return db * db + dg * dg + dr * dr;
}

// Each channel is cut into 32 runs of values: 0..8, 9..16, ..., 249..255.
// The cuts include every point where the regular grid of Palette256 changes
// its nearest level (a tie at 16 goes to the lower level and index, hence the
// first run of 9 values), so only cells near one of the twenty system colours
// keep more than one candidate. Runs of 8 rather than 16 cost 64 KB instead
// of 8 KB, but they put the greys and whites of screen content into cells
// with a single answer: a typical screen then needs a list scan for one
// changed pixel in fifty instead of one in five.
constexpr int kCellShift = 3;
constexpr int kCellWidth = 1 << kCellShift;
constexpr int kAxisBits = 8 - kCellShift;
constexpr int kCellsPerAxis = 1 << kAxisBits;
constexpr int kCellCount = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;

constexpr int CellOfValue(int value) { return value == 0 ? 0 : (value - 1) >> kCellShift; }
constexpr int FirstValueOfCell(int cell) { return cell == 0 ? 0 : kCellWidth * cell + 1; }
constexpr int LastValueOfCell(int cell) { return std::min(kCellWidth * (cell + 1), 255); }
// The three rules agree: a cell's first and last values fall in that cell.
constexpr bool CellRulesAgree() {
  for (int cell = 0; cell < kCellsPerAxis; ++cell)
    if (CellOfValue(FirstValueOfCell(cell)) != cell || CellOfValue(LastValueOfCell(cell)) != cell)
      return false;
  return true;
}
static_assert(CellRulesAgree());

constexpr int CellIndex(int blueCell, int greenCell, int redCell) {
  return blueCell | greenCell << kAxisBits | redCell << 2 * kAxisBits;
}

// CellIndex of all three channels at once: every byte v of the colour becomes
// (v - (v != 0)) >> kCellShift, with no carry or borrow between the bytes.
constexpr uint32_t CellOfColour(Colour pixel) {
  const uint32_t colour = pixel.value;
  constexpr uint32_t kAxisMask = kCellsPerAxis - 1;
  const uint32_t nonzero = (((colour & 0x7F7F7F) + 0x7F7F7F) | colour) >> 7 & 0x010101;
  const uint32_t cells = (colour - nonzero) >> kCellShift & kAxisMask * 0x010101;
  return (cells & kAxisMask) | (cells >> (8 - kAxisBits) & kAxisMask << kAxisBits) |
         (cells >> (16 - 2 * kAxisBits) & kAxisMask << 2 * kAxisBits);
}

static_assert(CellOfColour(MakeColour(0, 8, 9)) == CellIndex(0, 0, 1));
static_assert(CellOfColour(MakeColour(255, 17, 16)) == CellIndex(31, 2, 1));

// A cell word below 256 is the answer itself. Otherwise its low 15 bits are
// the offset of a list of candidates: a count, then the entries. The list at
// offset 0 is empty and means the whole table, which the build falls back to
// only if the lists ever outgrew the words.
constexpr uint16_t kListFlag = 0x8000;
constexpr int kCandidateCapacity = 1 << 15;

// Above this many survivors the pairwise test costs more than it saves; the
// cheap bound has shrunk the lists far below it before the cells get small.
constexpr int kPairwiseLimit = 32;

struct CellBox {
  std::array<int, kChannels> first;  // first cell on each axis
  std::array<int, kChannels> end;    // one past the last cell

  bool IsSingleCell() const {
    return end[0] - first[0] == 1 && end[1] - first[1] == 1 && end[2] - first[2] == 1;
  }
};

// The colour values a box covers, inclusive, per axis.
struct ValueBox {
  explicit ValueBox(const CellBox& box) {
    for (int axis = 0; axis < kChannels; ++axis) {
      low[axis] = FirstValueOfCell(box.first[axis]);
      high[axis] = LastValueOfCell(box.end[axis] - 1);
    }
  }
  std::array<int, kChannels> low;
  std::array<int, kChannels> high;
};

int MinSquareOnRange(int level, int low, int high) {
  const int gap = level < low ? low - level : (level > high ? level - high : 0);
  return gap * gap;
}

int MaxSquareOnRange(int level, int low, int high) {
  const int reach = std::max(std::abs(level - low), std::abs(level - high));
  return reach * reach;
}

// Smallest value over c in [low, high] of (c - e)^2 - (c - f)^2. It is linear
// in c, so one end of the range gives it.
int MinSquareDifferenceOnRange(int e, int f, int low, int high) {
  const int c = e > f ? high : low;
  return (c - e) * (c - e) - (c - f) * (c - f);
}

// Where to split a run of cells [first, end) on an axis: near its middle, but
// preferably where the regular grid changes level (blue every 64 values,
// green and red every 32), so that most boxes settle on one entry early.
int CutFor(int axis, int first, int end) {
  const int period = (axis == 0 ? 64 : 32) >> kCellShift;  // grid spacing in cells
  const int offset = period / 2;                           // first change of level
  const int middle = (first + end) / 2;
  const int below = middle - (middle - offset) % period;
  for (const int cut : {below, below + period}) {
    if (cut > first && cut < end && std::abs(cut - middle) <= period / 2) return cut;
  }
  return middle;
}

// How the pixels of one layout are read: `kStep` bytes a pixel, blue or red
// first. A reader never touches a byte past a pixel's colour bytes, so the
// last pixel of a caller's row is read safely whatever its layout.
template <int kStep, bool kRedFirst>
struct PixelReader {
  static constexpr int kBytesPerPixel = kStep;

  static Colour One(const uint8_t* pixel) {
    return kRedFirst ? MakeColour(pixel[2], pixel[1], pixel[0]) : BgraPixel::At(pixel);
  }

#if defined(__SSE2__) || defined(_M_X64)
  // The bytes of four pixels as they lie, for comparing with a run of one
  // colour: a run is found in the lanes of kRunLanes; other lanes are 0.
  static constexpr int kRunLanes = kStep == 4 ? 0xFFFF : 0x0FFF;

  static __m128i Bytes(const uint8_t* pixels) {
    if constexpr (kStep == 4) {
      return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)),
                           _mm_set1_epi32(kColourMask));
    } else {
      uint32_t last;  // bytes 8 to 11; nothing further is read
      std::memcpy(&last, pixels + 8, 4);
      return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels)),
                                _mm_cvtsi32_si128(static_cast<int>(last)));
    }
  }

  // Four pixels of the colour whose bytes are `word` as Bytes gives them.
  static __m128i RunOf(uint32_t word) {
    if constexpr (kStep == 4) {
      return _mm_set1_epi32(static_cast<int>(word));
    } else {
      const uint64_t colour = word;
      const uint64_t low = colour | colour << 24 | colour << 48;  // bytes 0 to 7
      const uint64_t high = (colour >> 16 | colour << 8) & 0xFFFFFFFF;
      return _mm_set_epi64x(static_cast<int64_t>(high), static_cast<int64_t>(low));
    }
  }

  static __m128i Run(const uint8_t* pixel) {
    return RunOf(pixel[0] | pixel[1] << 8 | pixel[2] << 16);
  }

  // The run of the last of four pixels, from their Bytes and Words.
  static __m128i RunOfLast(__m128i bytes, __m128i words) {
    if constexpr (kStep == 4) {
      return _mm_shuffle_epi32(bytes, 0xFF);
    } else {
      return RunOf(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 12))));
    }
  }

  // Bytes as four words of a pixel each, in the pixels' channel order, the
  // fourth byte 0.
  static __m128i Words(__m128i bytes) {
    if constexpr (kStep == 4) {
      return bytes;
    } else {
      // Pixel k is at byte 3k: shifted to the front, its word is the first.
      const __m128i words = _mm_unpacklo_epi64(
          _mm_unpacklo_epi32(bytes, _mm_srli_si128(bytes, 3)),
          _mm_unpacklo_epi32(_mm_srli_si128(bytes, 6), _mm_srli_si128(bytes, 9)));
      return _mm_and_si128(words, _mm_set1_epi32(kColourMask));
    }
  }

  // CellOfColour of each word, the steps taken on all four at once: each
  // byte's run of values first, then the three put together as the
  // channels' order says.
  static __m128i Cells(__m128i words) {
    constexpr int kAxisMask = kCellsPerAxis - 1;
    const __m128i axes =
        _mm_and_si128(_mm_srli_epi16(_mm_subs_epu8(words, _mm_set1_epi32(0x010101)), kCellShift),
                      _mm_set1_epi8(static_cast<char>(kAxisMask)));
    const __m128i green =
        _mm_and_si128(_mm_srli_epi32(axes, 8 - kAxisBits), _mm_set1_epi32(kAxisMask << kAxisBits));
    const __m128i blueFirst = kRedFirst ? _mm_srli_epi32(axes, 16) : axes;
    const __m128i redLast =
        kRedFirst ? _mm_slli_epi32(axes, 2 * kAxisBits) : _mm_srli_epi32(axes, 16 - 2 * kAxisBits);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(blueFirst, _mm_set1_epi32(kAxisMask)), green),
                        _mm_and_si128(redLast, _mm_set1_epi32(kAxisMask << 2 * kAxisBits)));
  }
#endif
};

using BgraReader = PixelReader<4, false>;

class Palette256Lookup {
 public:
  Palette256Lookup() : table_(Palette256().data()) { Build(); }

  uint8_t Find(Colour colour) const { return Resolve(cells_[CellOfColour(colour)], colour); }

  // Screen rows are mostly runs of one colour, and a pixel that repeats the
  // one before it costs next to nothing. Every layout is read by the same
  // steps, its reader alone telling where a pixel's colour lies.
  template <typename Reader>
  void FindRow(const uint8_t* pixels, std::size_t count, uint8_t* indices) const {
    if (count == 0) return;
    constexpr int kStep = Reader::kBytesPerPixel;
    Colour last = Reader::One(pixels);
    uint8_t lastIndex = Find(last);
    std::size_t done = 0;
#if defined(__SSE2__) || defined(_M_X64)
    done = FindGroupsOfFour<Reader>(pixels, count, indices, last, lastIndex);
#endif
    for (std::size_t i = done; i < count; ++i) {
      const Colour colour = Reader::One(pixels + kStep * i);
      if (colour != last) {
        last = colour;
        lastIndex = Find(colour);
      }
      indices[i] = lastIndex;
    }
  }

 private:
  const uint8_t* Entry(int index) const { return table_ + 4 * index; }

  uint8_t Resolve(uint16_t word, Colour colour) const {
    return word < kListFlag ? static_cast<uint8_t>(word) : ScanList(word, colour);
  }

#if defined(__SSE2__) || defined(_M_X64)
  // Four pixels at a time: one comparison finds four repeats of the last
  // colour; otherwise the four cell indices come out of a few vector
  // operations and only the cell words are read one by one. Returns how many
  // pixels it did, a multiple of four.
  template <typename Reader>
  std::size_t FindGroupsOfFour(const uint8_t* pixels, std::size_t count, uint8_t* indices,
                               Colour& last, uint8_t& lastIndex) const {
    constexpr int kStep = Reader::kBytesPerPixel;
    // The caller's last colour is that of the first pixel.
    __m128i run = Reader::Run(pixels);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
      const uint8_t* group = pixels + kStep * i;
      const __m128i bytes = Reader::Bytes(group);
      const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, run)) & Reader::kRunLanes;
      if (same == Reader::kRunLanes) {
        std::memset(indices + i, lastIndex, 4);
        continue;
      }
      const __m128i words4 = Reader::Words(bytes);
      const __m128i cells = Reader::Cells(words4);
      std::array<uint16_t, 4> words = {
          cells_[_mm_extract_epi16(cells, 0)], cells_[_mm_extract_epi16(cells, 2)],
          cells_[_mm_extract_epi16(cells, 4)], cells_[_mm_extract_epi16(cells, 6)]};
      if (((words[0] | words[1] | words[2] | words[3]) & kListFlag) != 0) {
        for (int k = 0; k < 4; ++k) words[k] = Resolve(words[k], Reader::One(group + kStep * k));
      }
      for (std::size_t k = 0; k < 4; ++k) indices[i + k] = static_cast<uint8_t>(words[k]);
      run = Reader::RunOfLast(bytes, words4);
      lastIndex = indices[i + 3];
    }
    if (i > 0) last = Reader::One(pixels + kStep * (i - 1));
    return i;
  }
#endif

  uint8_t ScanList(uint16_t word, Colour colour) const {
    const int blue = colour.blue(), green = colour.green(), red = colour.red();
    const uint8_t* list = candidates_.data() + (word & ~kListFlag);
    const int count = *list++;
    if (count == 0)
      return NearestIndexByScan(Palette256(), static_cast<uint8_t>(blue),
                                static_cast<uint8_t>(green), static_cast<uint8_t>(red));
    uint8_t best = list[0];
    int bestDistance = SquaredDistance(Entry(best), blue, green, red);
    for (int i = 1; i < count; ++i) {
      const int distance = SquaredDistance(Entry(list[i]), blue, green, red);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = list[i];
      }
    }
    return best;
  }

  void Build() {
    std::array<uint8_t, 256> all;
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    Refine(CellBox{{0, 0, 0}, {kCellsPerAxis, kCellsPerAxis, kCellsPerAxis}}, all.data(), 256);
    candidates_.shrink_to_fit();
  }

  // Narrows the candidates to the box, then either settles the whole box or
  // splits it in two along every axis that is longer than one cell. The lists
  // stay in index order, so a scan with strict < keeps the lowest index.
  void Refine(const CellBox& box, const uint8_t* candidates, int count) {
    const ValueBox values(box);
    std::array<uint8_t, 256> near;
    int strongest = 0;
    const int nearCount = KeepByDistanceBounds(values, candidates, count, near.data(), strongest);
    std::array<uint8_t, 256> kept;
    int keptCount = nearCount;
    if (nearCount > 1 && nearCount <= kPairwiseLimit) {
      keptCount = DropBeatenEverywhere(values, near.data(), nearCount, strongest, kept.data());
    } else {
      std::copy(near.begin(), near.begin() + nearCount, kept.begin());
    }
    if (keptCount == 1 || box.IsSingleCell()) {
      Settle(box, kept.data(), keptCount);
      return;
    }
    std::array<int, kChannels> cut;
    for (int axis = 0; axis < kChannels; ++axis)
      cut[axis] = CutFor(axis, box.first[axis], box.end[axis]);
    for (int part = 0; part < 8; ++part) {
      CellBox child = box;
      bool empty = false;
      for (int axis = 0; axis < kChannels; ++axis) {
        const int middle = cut[axis];
        if ((part >> axis) & 1) {
          child.first[axis] = middle;
        } else {
          child.end[axis] = middle;
        }
        empty = empty || child.first[axis] == child.end[axis];
      }
      if (!empty) Refine(child, kept.data(), keptCount);
    }
  }

  // Keeps entry e only if it could be as near as the entry whose farthest
  // point of the box is nearest (the strongest): mindist2(e, box) <= min over
  // f of maxdist2(f, box). Cheap, and it removes most of the table at once.
  int KeepByDistanceBounds(const ValueBox& box, const uint8_t* candidates, int count, uint8_t* kept,
                           int& strongest) const {
    int bound = std::numeric_limits<int>::max();
    uint8_t strongestEntry = candidates[0];
    for (int i = 0; i < count; ++i) {
      const uint8_t* entry = Entry(candidates[i]);
      int farthest = 0;
      for (int axis = 0; axis < kChannels; ++axis)
        farthest += MaxSquareOnRange(entry[axis], box.low[axis], box.high[axis]);
      if (farthest < bound) {
        bound = farthest;
        strongestEntry = candidates[i];
      }
    }
    int keptCount = 0;
    for (int i = 0; i < count; ++i) {
      const uint8_t* entry = Entry(candidates[i]);
      int nearest = 0;
      for (int axis = 0; axis < kChannels; ++axis)
        nearest += MinSquareOnRange(entry[axis], box.low[axis], box.high[axis]);
      if (nearest > bound) continue;
      if (candidates[i] == strongestEntry) strongest = keptCount;
      kept[keptCount++] = candidates[i];
    }
    return keptCount;
  }

  // True when entry f beats entry e at every colour of the box: farther
  // everywhere, or never nearer while f has the lower index.
  bool BeatsEverywhere(const ValueBox& box, uint8_t f, uint8_t e) const {
    int margin = 0;
    for (int axis = 0; axis < kChannels; ++axis)
      margin +=
          MinSquareDifferenceOnRange(Entry(e)[axis], Entry(f)[axis], box.low[axis], box.high[axis]);
    return margin > 0 || (margin == 0 && f < e);
  }

  // Drops every entry that some other entry beats everywhere in the box. As
  // "beats" is a strict order at each colour, the answer is never dropped,
  // even when the entry that beats another is itself dropped. The strongest
  // entry is tried first since it beats most of the others. Duplicated
  // colours go here too.
  int DropBeatenEverywhere(const ValueBox& box, const uint8_t* candidates, int count, int strongest,
                           uint8_t* kept) const {
    int keptCount = 0;
    for (int i = 0; i < count; ++i) {
      const uint8_t e = candidates[i];
      bool beaten = i != strongest && BeatsEverywhere(box, candidates[strongest], e);
      for (int j = 0; j < count && !beaten; ++j)
        beaten = j != i && j != strongest && BeatsEverywhere(box, candidates[j], e);
      if (!beaten) kept[keptCount++] = e;
    }
    return keptCount;
  }

  void Settle(const CellBox& box, const uint8_t* kept, int count) {
    const uint16_t word = count == 1 ? kept[0] : StoreList(kept, count);
    for (int b = box.first[0]; b < box.end[0]; ++b)
      for (int g = box.first[1]; g < box.end[1]; ++g)
        for (int r = box.first[2]; r < box.end[2]; ++r) cells_[CellIndex(b, g, r)] = word;
  }

  uint16_t StoreList(const uint8_t* kept, int count) {
    const std::size_t offset = candidates_.size();
    if (offset + 1 + count > kCandidateCapacity) return kListFlag;
    candidates_.push_back(static_cast<uint8_t>(count));
    candidates_.insert(candidates_.end(), kept, kept + count);
    return static_cast<uint16_t>(kListFlag | offset);
  }

  const uint8_t* table_;
  std::array<uint16_t, kCellCount> cells_{};
  std::vector<uint8_t> candidates_ = {0};  // offset 0 holds the empty list
};

const Palette256Lookup& SharedPalette256Lookup() {
  static const Palette256Lookup lookup;
  return lookup;
}

}  // namespace

uint8_t NearestPalette256Index(uint8_t blue, uint8_t green, uint8_t red) {
  return SharedPalette256Lookup().Find(MakeColour(blue, green, red));
}

void NearestPalette256Indices(std::span<const uint8_t> bgraPixels, std::span<uint8_t> indices) {
  const std::size_t count = std::min(bgraPixels.size() / 4, indices.size());
  SharedPalette256Lookup().FindRow<BgraReader>(bgraPixels.data(), count, indices.data());
}

void NearestPalette256Indices(std::span<const uint8_t> pixels, PixelLayout layout,
                              std::span<uint8_t> indices) {
  const int step = layout.bytesPerPixel == 3 ? 3 : 4;
  const std::size_t count = std::min(pixels.size() / step, indices.size());
  const Palette256Lookup& lookup = SharedPalette256Lookup();
  if (step == 3 && layout.redFirst) {
    lookup.FindRow<PixelReader<3, true>>(pixels.data(), count, indices.data());
  } else if (step == 3) {
    lookup.FindRow<PixelReader<3, false>>(pixels.data(), count, indices.data());
  } else if (layout.redFirst) {
    lookup.FindRow<PixelReader<4, true>>(pixels.data(), count, indices.data());
  } else {
    lookup.FindRow<BgraReader>(pixels.data(), count, indices.data());
  }
}

uint8_t NearestIndexByScan(std::span<const uint8_t> colourTable, uint8_t blue, uint8_t green,
                           uint8_t red) {
  const std::size_t entries = std::min<std::size_t>(colourTable.size() / 4, 256);
  uint8_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < entries; ++i) {
    const int distance = SquaredDistance(colourTable.data() + 4 * i, blue, green, red);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

bool IsPalette256(std::span<const uint8_t> colourTable) {
  const auto& palette = Palette256();
  if (colourTable.size() < palette.size()) return false;
  return colourTable.data() == palette.data() ||
         std::memcmp(colourTable.data(), palette.data(), palette.size()) == 0;
}

std::span<const uint8_t> UsableEntries(std::span<const uint8_t> colourTable, uint16_t bits) {
  const std::size_t entries = std::min<std::size_t>(colourTable.size() / 4, std::size_t{1} << bits);
  return colourTable.first(entries * 4);
}

uint8_t NearestIndexForDepth(std::span<const uint8_t> colourTable, uint16_t bits, uint8_t blue,
                             uint8_t green, uint8_t red) {
  if (bits == 8 && IsPalette256(colourTable)) return NearestPalette256Index(blue, green, red);
  return NearestIndexByScan(UsableEntries(colourTable, bits), blue, green, red);
}

}  // namespace yunfan

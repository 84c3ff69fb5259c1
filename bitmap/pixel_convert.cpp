#include "bitmap/pixel_convert.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

#include "bitmap/nearest_colour.h"
#include "bitmap/palette.h"
#include "bitmap/rgb555.h"
#include "core/colour.h"

namespace yunfan {
namespace {

// Between reading and writing, a colour is a pixel word with its fourth byte
// cleared.
using Colour = BgraPixel;

constexpr Colour kNoColour{0xFFFFFFFF};  // never a cleared pixel, so it matches nothing

// Rows are converted in pieces of this many pixels through a buffer on the
// stack, so memory use does not grow with the width. A multiple of 8 keeps
// every piece starting on a byte boundary at 1 and 4 bits.
constexpr int32_t kPiecePixels = 256;

bool IsKnownDepth(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

uint64_t RowBytes(int32_t width, uint16_t bits) {
  return (static_cast<uint64_t>(width) * bits + 7) / 8;
}

template <typename Byte>
bool HasUsableRows(const BasicPixelRows<Byte>& rows) {
  if (rows.first == nullptr || rows.width <= 0 || rows.height <= 0 || !IsKnownDepth(rows.bits))
    return false;
  if (rows.height == 1) return true;
  // Rows closer together than their length would overlap, and a stride whose
  // last row cannot be addressed is garbage.
  const uint64_t distance =
      rows.stride < 0 ? 0 - static_cast<uint64_t>(rows.stride) : static_cast<uint64_t>(rows.stride);
  const uint64_t reachable =
      static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / (rows.height - 1);
  return distance >= RowBytes(rows.width, rows.bits) && distance <= reachable;
}

std::size_t TableEntries(std::span<const uint8_t> table, uint16_t bits) {
  return UsableEntries(table, bits).size() / 4;
}

bool CanConvert(const ConstPixelRows& source, const PixelRows& target) {
  if (source.width != target.width || source.height != target.height) return false;
  if (!HasUsableRows(source) || !HasUsableRows(target)) return false;
  // A source index past its table reads as black, but a target needs at least
  // one entry to name.
  return !HasColourTable(target.bits) || TableEntries(target.colourTable, target.bits) > 0;
}

// ---- Reading ----------------------------------------------------------------

// The colours of a source table, every index past its end black.
using TableColours = std::array<Colour, 256>;

TableColours ColoursOfTable(std::span<const uint8_t> table, uint16_t bits) {
  TableColours colours{};
  const std::size_t entries = TableEntries(table, bits);
  for (std::size_t i = 0; i < entries; ++i) colours[i] = BgraPixel::At(&table[4 * i]);
  return colours;
}

Colour ReadPixel16(const uint8_t* pixel) {
  const uint32_t word = pixel[0] | static_cast<uint32_t>(pixel[1]) << 8;
  return BgraPixel::FromRgb(RedOf555(word), GreenOf555(word), BlueOf555(word));
}

// Indices of sub-byte depths are packed from the most significant bit down.
template <int Bits>
uint32_t ReadPackedIndex(const uint8_t* row, std::size_t x) {
  constexpr std::size_t kPerByte = 8 / Bits;
  const int shift = static_cast<int>(8 - Bits * (x % kPerByte + 1));
  return row[x / kPerByte] >> shift & ((1u << Bits) - 1);
}

void ReadColours(const uint8_t* row, uint16_t bits, std::size_t x0, std::size_t count,
                 const TableColours& table, Colour* out) {
  switch (bits) {
    case 1:
      for (std::size_t i = 0; i < count; ++i) out[i] = table[ReadPackedIndex<1>(row, x0 + i)];
      break;
    case 4:
      for (std::size_t i = 0; i < count; ++i) out[i] = table[ReadPackedIndex<4>(row, x0 + i)];
      break;
    case 8:
      for (std::size_t i = 0; i < count; ++i) out[i] = table[row[x0 + i]];
      break;
    case 16:
      for (std::size_t i = 0; i < count; ++i) out[i] = ReadPixel16(row + 2 * (x0 + i));
      break;
    case 24:
      for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* pixel = row + 3 * (x0 + i);
        out[i] = BgraPixel::At(pixel);
      }
      break;
    default:
      for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* pixel = row + 4 * (x0 + i);
        out[i] = BgraPixel::At(pixel);
      }
      break;
  }
}

// ---- Choosing indices -------------------------------------------------------

// Neighbouring pixels repeat colours far more often than not, so both
// finders remember the last answer before doing any real work.
class Palette256Finder {
 public:
  uint8_t operator()(Colour colour) {
    if (colour != last_) {
      last_ = colour;
      lastIndex_ = NearestPalette256Index(colour.blue(), colour.green(), colour.red());
    }
    return lastIndex_;
  }

 private:
  Colour last_ = kNoColour;
  uint8_t lastIndex_ = 0;
};

// Any other table is scanned, behind a small direct-mapped cache: text and
// icons reuse a handful of colours that are seldom adjacent.
class ScanFinder {
 public:
  ScanFinder(std::span<const uint8_t> table, uint16_t bits) : table_(UsableEntries(table, bits)) {
    keys_.fill(kNoColour);
  }

  uint8_t operator()(Colour colour) {
    if (colour == last_) return lastIndex_;
    const std::size_t slot = (colour.value * 0x9E3779B1u) >> (32 - kSlotBits);
    if (keys_[slot] != colour) {
      keys_[slot] = colour;
      indices_[slot] = NearestIndexByScan(table_, colour.blue(), colour.green(), colour.red());
    }
    last_ = colour;
    lastIndex_ = indices_[slot];
    return lastIndex_;
  }

 private:
  static constexpr int kSlotBits = 10;
  std::span<const uint8_t> table_;
  std::array<Colour, 1 << kSlotBits> keys_;
  std::array<uint8_t, 1 << kSlotBits> indices_{};
  Colour last_ = kNoColour;
  uint8_t lastIndex_ = 0;
};

// ---- Writing ----------------------------------------------------------------

// Packs indices from the most significant bit down. Bits of a last, partly
// used byte that belong to no pixel keep their value, like row padding.
template <int Bits, typename Finder>
void WritePackedIndices(uint8_t* row, std::size_t x0, std::size_t count, const Colour* colours,
                        Finder& find) {
  constexpr std::size_t kPerByte = 8 / Bits;
  uint8_t* out = row + x0 / kPerByte;
  for (std::size_t i = 0; i < count; i += kPerByte) {
    const std::size_t used = std::min(kPerByte, count - i);
    uint32_t packed = 0;
    for (std::size_t k = 0; k < used; ++k)
      packed |= static_cast<uint32_t>(find(colours[i + k])) << (8 - Bits * (k + 1));
    const uint32_t usedMask = 0xFFu << (8 - Bits * used) & 0xFFu;
    *out = static_cast<uint8_t>((*out & ~usedMask) | (packed & usedMask));
    ++out;
  }
}

template <typename Finder>
void WriteIndices(uint8_t* row, uint16_t bits, std::size_t x0, std::size_t count,
                  const Colour* colours, Finder& find) {
  switch (bits) {
    case 1:
      WritePackedIndices<1>(row, x0, count, colours, find);
      break;
    case 4:
      WritePackedIndices<4>(row, x0, count, colours, find);
      break;
    default:
      for (std::size_t i = 0; i < count; ++i) row[x0 + i] = find(colours[i]);
      break;
  }
}

void WritePixel16(uint8_t* pixel, Colour colour) {
  const uint16_t word = PackRgb555(colour.blue(), colour.green(), colour.red());
  pixel[0] = static_cast<uint8_t>(word);
  pixel[1] = static_cast<uint8_t>(word >> 8);
}

void WriteColours(uint8_t* row, uint16_t bits, std::size_t x0, std::size_t count,
                  const Colour* colours) {
  switch (bits) {
    case 16:
      for (std::size_t i = 0; i < count; ++i) WritePixel16(row + 2 * (x0 + i), colours[i]);
      break;
    case 24:
      for (std::size_t i = 0; i < count; ++i) {
        uint8_t* pixel = row + 3 * (x0 + i);
        pixel[0] = colours[i].blue();
        pixel[1] = colours[i].green();
        pixel[2] = colours[i].red();
      }
      break;
    default:
      for (std::size_t i = 0; i < count; ++i) {
        uint8_t* pixel = row + 4 * (x0 + i);
        pixel[0] = colours[i].blue();
        pixel[1] = colours[i].green();
        pixel[2] = colours[i].red();
        pixel[3] = 0;
      }
      break;
  }
}

// ---- Whole images -----------------------------------------------------------

// Every conversion but the hot one: read a piece of a row into colours, write
// the piece out. The depth switches run once a piece, not once a pixel.
template <typename Writer>
void ConvertByPieces(const ConstPixelRows& source, const PixelRows& target, Writer write) {
  const TableColours table = HasColourTable(source.bits)
                                 ? ColoursOfTable(source.colourTable, source.bits)
                                 : TableColours{};
  const std::size_t width = static_cast<std::size_t>(source.width);
  std::array<Colour, kPiecePixels> piece;
  for (int32_t y = 0; y < source.height; ++y) {
    const uint8_t* in = source.row(y);
    uint8_t* out = target.row(y);
    for (std::size_t x0 = 0; x0 < width; x0 += kPiecePixels) {
      const std::size_t count = std::min<std::size_t>(kPiecePixels, width - x0);
      ReadColours(in, source.bits, x0, count, table, piece.data());
      write(out, x0, count, piece.data());
    }
  }
}

// The hot path: screen captures to the default 256-entry table.
void ConvertBgraToPalette256(const ConstPixelRows& source, const PixelRows& target) {
  const std::size_t width = static_cast<std::size_t>(source.width);
  for (int32_t y = 0; y < source.height; ++y)
    NearestPalette256Indices({source.row(y), 4 * width}, {target.row(y), width});
}

template <typename Finder>
void ConvertToIndices(const ConstPixelRows& source, const PixelRows& target, Finder find) {
  ConvertByPieces(source, target,
                  [&](uint8_t* out, std::size_t x0, std::size_t count, const Colour* colours) {
                    WriteIndices(out, target.bits, x0, count, colours, find);
                  });
}

}  // namespace

bool ConvertPixels(const ConstPixelRows& source, const PixelRows& target) {
  if (!CanConvert(source, target)) return false;
  if (!HasColourTable(target.bits)) {
    ConvertByPieces(source, target,
                    [&](uint8_t* out, std::size_t x0, std::size_t count, const Colour* colours) {
                      WriteColours(out, target.bits, x0, count, colours);
                    });
  } else if (target.bits == 8 && IsPalette256(target.colourTable)) {
    if (source.bits == 32) {
      ConvertBgraToPalette256(source, target);
    } else {
      ConvertToIndices(source, target, Palette256Finder{});
    }
  } else {
    ConvertToIndices(source, target, ScanFinder(target.colourTable, target.bits));
  }
  return true;
}

}  // namespace yunfan

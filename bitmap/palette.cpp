#include "bitmap/palette.h"

#include <cstddef>

namespace yunfan {
namespace {

// Entries are given as 0xRRGGBB and stored blue, green, red, 0.
constexpr void Put(uint8_t* table, std::size_t index, uint32_t rgb) {
  table[index * 4 + 0] = static_cast<uint8_t>(rgb);
  table[index * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
  table[index * 4 + 2] = static_cast<uint8_t>(rgb >> 16);
  table[index * 4 + 3] = 0;
}

template <std::size_t N>
constexpr std::array<uint8_t, N * 4> TableOf(const uint32_t (&rgb)[N]) {
  std::array<uint8_t, N * 4> table{};
  for (std::size_t i = 0; i < N; ++i) Put(table.data(), i, rgb[i]);
  return table;
}

constexpr uint32_t kPalette2[] = {0x000000, 0xFFFFFF};

constexpr uint32_t kPalette16[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The 256-entry table is a regular 8 x 8 x 4 grid of red, green and blue
// levels with the first and last ten entries replaced by the system colours.
constexpr uint32_t kFirstTen[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                  0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
constexpr uint32_t kLastTen[] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

constexpr std::array<uint8_t, 256 * 4> MakePalette256() {
  std::array<uint8_t, 256 * 4> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t red = 32 * (i % 8), green = 32 * ((i / 8) % 8), blue = 64 * (i / 64);
    Put(table.data(), i, red << 16 | green << 8 | blue);
  }
  for (std::size_t i = 0; i < 10; ++i) {
    Put(table.data(), i, kFirstTen[i]);
    Put(table.data(), 246 + i, kLastTen[i]);
  }
  return table;
}

constexpr auto kTable2 = TableOf(kPalette2);
constexpr auto kTable16 = TableOf(kPalette16);
constexpr auto kTable256 = MakePalette256();

}  // namespace

const std::array<uint8_t, 2 * 4>& Palette2() { return kTable2; }
const std::array<uint8_t, 16 * 4>& Palette16() { return kTable16; }
const std::array<uint8_t, 256 * 4>& Palette256() { return kTable256; }

std::span<const uint8_t> DefaultPaletteForBits(uint16_t bits) {
  switch (bits) {
    case 1:
      return kTable2;
    case 4:
      return kTable16;
    case 8:
      return kTable256;
    default:
      return {};
  }
}

}  // namespace yunfan

#include "bitmap/pixel_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bitmap/nearest_colour.h"
#include "bitmap/palette.h"

namespace yunfan {
namespace pixel_convert_test {

using Rgb = uint32_t;  // 0xRRGGBB
constexpr uint8_t kFill = 0xA5;
constexpr uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};

uint8_t Expand5(uint32_t level) { return static_cast<uint8_t>(level << 3 | level >> 2); }

std::size_t RowBytes(int32_t width, uint16_t bits) {
  return (static_cast<std::size_t>(width) * bits + 7) / 8;
}

Rgb EntryRgb(std::span<const uint8_t> table, std::size_t index) {
  if (4 * index + 3 > table.size()) return 0;
  return Rgb{table[4 * index + 2]} << 16 | Rgb{table[4 * index + 1]} << 8 | table[4 * index];
}

// An image in a buffer of its own, every byte first set to kFill, with at
// least one byte of padding after each row.
class TestImage {
 public:
  TestImage(int32_t width, int32_t height, uint16_t bits, std::span<const uint8_t> table)
      : width_(width),
        height_(height),
        bits_(bits),
        stride_(static_cast<std::ptrdiff_t>((RowBytes(width, bits) + 4) / 4 * 4)),
        table_(table),
        bytes_(static_cast<std::size_t>(stride_) * height, kFill) {}
  TestImage(int32_t width, int32_t height, uint16_t bits)
      : TestImage(width, height, bits, DefaultPaletteForBits(bits)) {}

  PixelRows Rows() { return {bytes_.data(), stride_, width_, height_, bits_, table_}; }
  ConstPixelRows ConstRows() { return AsConst(Rows()); }
  // The same buffer walked from its last row up.
  PixelRows FlippedRows() {
    return {bytes_.data() + stride_ * (height_ - 1), -stride_, width_, height_, bits_, table_};
  }

  uint16_t bits() const { return bits_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint8_t* row(int32_t y) { return bytes_.data() + stride_ * y; }

  // The test's own plain reading and writing of one pixel. Writing a
  // table depth stores the first entry that holds the colour exactly.
  Rgb Get(int32_t x, int32_t y) {
    const uint8_t* line = row(y);
    switch (bits_) {
      case 1:
        return EntryRgb(table_, line[x / 8] >> (7 - x % 8) & 1);
      case 4:
        return EntryRgb(table_, line[x / 2] >> (x % 2 == 0 ? 4 : 0) & 15);
      case 8:
        return EntryRgb(table_, line[x]);
      case 16: {
        const uint32_t word = line[2 * x] | line[2 * x + 1] << 8;
        return Rgb{Expand5(word >> 10 & 31)} << 16 | Rgb{Expand5(word >> 5 & 31)} << 8 |
               Expand5(word & 31);
      }
      default: {
        const uint8_t* pixel = line + x * (bits_ / 8);
        return Rgb{pixel[2]} << 16 | Rgb{pixel[1]} << 8 | pixel[0];
      }
    }
  }

  void Set(int32_t x, int32_t y, Rgb rgb) {
    uint8_t* line = row(y);
    switch (bits_) {
      case 1:
      case 4: {
        const int shift = 8 - bits_ * (x % (8 / bits_) + 1);
        const auto mask = static_cast<uint8_t>(((1 << bits_) - 1) << shift);
        uint8_t& byte = line[x / (8 / bits_)];
        byte = static_cast<uint8_t>((byte & ~mask) | IndexOf(rgb) << shift);
        break;
      }
      case 8:
        line[x] = IndexOf(rgb);
        break;
      case 16: {
        const uint32_t word = (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31);
        line[2 * x] = static_cast<uint8_t>(word);
        line[2 * x + 1] = static_cast<uint8_t>(word >> 8);
        break;
      }
      default: {
        uint8_t* pixel = line + x * (bits_ / 8);
        pixel[0] = static_cast<uint8_t>(rgb);
        pixel[1] = static_cast<uint8_t>(rgb >> 8);
        pixel[2] = static_cast<uint8_t>(rgb >> 16);
        if (bits_ == 32) pixel[3] = 0;
        break;
      }
    }
  }

  // Whether the depth and table hold the colour exactly.
  bool Holds(Rgb rgb) const {
    if (bits_ >= 24) return true;
    if (bits_ == 16) {
      for (int shift : {0, 8, 16})
        if ((rgb >> shift & 0xFF) != Expand5(rgb >> (shift + 3) & 31)) return false;
      return true;
    }
    for (std::size_t i = 0; i < Entries(); ++i)
      if (EntryRgb(table_, i) == rgb) return true;
    return false;
  }

  // Padding bytes after each row, and the spare low bits of a partly used
  // last byte, still hold kFill.
  bool PaddingUntouched() {
    const std::size_t used = RowBytes(width_, bits_);
    const unsigned spareBits =
        static_cast<unsigned>(used * 8 - static_cast<std::size_t>(width_) * bits_);
    const auto spareMask = static_cast<uint8_t>((1u << spareBits) - 1);
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* line = row(y);
      if ((line[used - 1] & spareMask) != (kFill & spareMask)) return false;
      for (std::size_t i = used; i < static_cast<std::size_t>(stride_); ++i)
        if (line[i] != kFill) return false;
    }
    return true;
  }

 private:
  std::size_t Entries() const { return std::min(table_.size() / 4, std::size_t{1} << bits_); }

  uint8_t IndexOf(Rgb rgb) const {
    for (std::size_t i = 0; i < Entries(); ++i)
      if (EntryRgb(table_, i) == rgb) return static_cast<uint8_t>(i);
    ADD_FAILURE() << "colour " << std::hex << rgb << " is not in the table";
    return 0;
  }

  int32_t width_, height_;
  uint16_t bits_;
  std::ptrdiff_t stride_;
  std::span<const uint8_t> table_;
  std::vector<uint8_t> bytes_;
};

// Colours worth trying: both default tables, levels that 5 bits hold
// exactly, and colours that only 24 and 32 bits hold.
std::vector<Rgb> SampleColours() {
  std::vector<Rgb> colours;
  for (std::size_t i = 0; i < 256; ++i) colours.push_back(EntryRgb(Palette256(), i));
  for (std::size_t i = 0; i < 16; ++i) colours.push_back(EntryRgb(Palette16(), i));
  colours.insert(colours.end(), {0x844221, 0x08F7C6, 0x421084, 0x123456, 0xFEDCBA, 0x010203});
  return colours;
}

TEST(ConvertPixelsTest, EveryDepthToEveryDepthKeepsColoursBothDepthsHold) {
  constexpr int32_t kWidth = 13, kHeight = 3;
  for (const uint16_t from : kDepths) {
    for (const uint16_t to : kDepths) {
      SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + " bits");
      TestImage source(kWidth, kHeight, from);
      TestImage target(kWidth, kHeight, to);
      TestImage back(kWidth, kHeight, from);
      std::vector<Rgb> colours;
      for (const Rgb rgb : SampleColours())
        if (source.Holds(rgb) && target.Holds(rgb)) colours.push_back(rgb);
      ASSERT_GE(colours.size(), 2u);
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
          source.Set(x, y, colours[(x + 5 * y) % colours.size()]);

      ASSERT_TRUE(ConvertPixels(source.ConstRows(), target.Rows()));
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
          ASSERT_EQ(target.Get(x, y), source.Get(x, y)) << "pixel " << x << "," << y;
      EXPECT_TRUE(target.PaddingUntouched());

      // Back again, byte for byte: same indices, bit 15 and the fourth byte 0.
      ASSERT_TRUE(ConvertPixels(target.ConstRows(), back.Rows()));
      EXPECT_EQ(back.bytes(), source.bytes());
    }
  }
}

TEST(ConvertPixelsTest, NegativeStrideWalksRowsBottomUp) {
  constexpr int32_t kWidth = 5, kHeight = 4;
  TestImage source(kWidth, kHeight, 24);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      source.Set(x, y, 0x10203 * static_cast<Rgb>(y * kWidth + x));
  for (const uint16_t bits : std::array<uint16_t, 2>{24, 32}) {
    TestImage flipped(kWidth, kHeight, bits);
    ASSERT_TRUE(ConvertPixels(source.ConstRows(), flipped.FlippedRows()));
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        EXPECT_EQ(flipped.Get(x, kHeight - 1 - y), source.Get(x, y)) << bits << " bits";
    // Flipping the source as well restores the picture.
    TestImage twice(kWidth, kHeight, 24);
    ASSERT_TRUE(ConvertPixels(AsConst(flipped.FlippedRows()), twice.Rows()));
    EXPECT_EQ(twice.bytes(), source.bytes()) << bits << " bits";
  }
}

// Exact stored bytes of short rows, written from 32 bits and read back.
TEST(ConvertPixelsTest, PacksAndUnpacksKnownBytes) {
  struct Case {
    uint16_t bits;
    std::vector<Rgb> colours;     // as written from 32 bits
    std::vector<uint8_t> stored;  // the row bytes after writing
    std::vector<Rgb> readBack;    // colours read from those bytes
  };
  const Case cases[] = {
      // Most significant bit first; the six spare bits keep kFill's 100101.
      {1,
       {0xFFFFFF, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0xFFFFFF},
       {0x9C, 0x65},
       {0xFFFFFF, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0xFFFFFF}},
      // High nibble first; entries 1, 12 and 15 of the 16-colour table.
      {4, {0x800000, 0x0000FF, 0xFFFFFF}, {0x1C, 0xF5}, {0x800000, 0x0000FF, 0xFFFFFF}},
      // 5-5-5 little-endian words keep the top five bits of each channel and
      // read back by bit replication.
      {16,
       {0xFF0000, 0x00FF00, 0x0000FF, 0x874321, 0x070707, 0xFFFFFF},
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x04, 0x41, 0x00, 0x00, 0xFF, 0x7F},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x844221, 0x000000, 0xFFFFFF}},
      // The fourth byte of 32 bits is written as 0 whatever the source held.
      {32,
       {0x123456, 0xABCDEF},
       {0x56, 0x34, 0x12, 0x00, 0xEF, 0xCD, 0xAB, 0x00},
       {0x123456, 0xABCDEF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits");
    const auto width = static_cast<int32_t>(c.colours.size());
    TestImage source(width, 1, 32);
    for (int32_t x = 0; x < width; ++x) source.Set(x, 0, c.colours[x]);
    source.row(0)[3] = 0x7F;  // an alpha byte that must not survive
    TestImage packed(width, 1, c.bits);
    ASSERT_TRUE(ConvertPixels(source.ConstRows(), packed.Rows()));
    EXPECT_EQ(std::vector<uint8_t>(packed.row(0), packed.row(0) + c.stored.size()), c.stored);

    TestImage unpacked(width, 1, 24);
    ASSERT_TRUE(ConvertPixels(packed.ConstRows(), unpacked.Rows()));
    for (int32_t x = 0; x < width; ++x) EXPECT_EQ(unpacked.Get(x, 0), c.readBack[x]) << x;
  }
}

TEST(ConvertPixelsTest, SixteenBitsIgnoreTheTopBitWhenRead) {
  TestImage source(3, 1, 16);
  const uint8_t words[] = {0xFF, 0xFF, 0x00, 0x80, 0x21, 0x04};  // FFFF, 8000, 0421
  std::copy(std::begin(words), std::end(words), source.row(0));
  TestImage target(3, 1, 24);
  ASSERT_TRUE(ConvertPixels(source.ConstRows(), target.Rows()));
  EXPECT_EQ(target.Get(0, 0), 0xFFFFFFu);
  EXPECT_EQ(target.Get(1, 0), 0x000000u);
  EXPECT_EQ(target.Get(2, 0), 0x080808u);
}

TEST(ConvertPixelsTest, IndicesPastTheSourceTableReadAsBlack) {
  // Entries (blue, green, red, 0): red, then green.
  const std::array<uint8_t, 8> twoEntries = {0, 0, 255, 0, 0, 255, 0, 0};
  struct Case {
    uint16_t bits;
    std::span<const uint8_t> table;
    std::vector<uint8_t> row;
    std::vector<Rgb> expected;
  };
  const Case cases[] = {
      {8, twoEntries, {0, 1, 2, 255}, {0xFF0000, 0x00FF00, 0, 0}},
      {4, twoEntries, {0x01, 0x2F}, {0xFF0000, 0x00FF00, 0, 0}},
      {1, std::span(twoEntries).first(4), {0x40}, {0xFF0000, 0}},
      {8, {}, {0, 7}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.table.size() / 4) +
                 " entries");
    const auto width = static_cast<int32_t>(c.expected.size());
    TestImage source(width, 1, c.bits, c.table);
    std::copy(c.row.begin(), c.row.end(), source.row(0));
    TestImage target(width, 1, 32);
    ASSERT_TRUE(ConvertPixels(source.ConstRows(), target.Rows()));
    for (int32_t x = 0; x < width; ++x) EXPECT_EQ(target.Get(x, 0), c.expected[x]) << x;
  }
}

TEST(ConvertPixelsTest, TargetTablesCountOnlyTheEntriesTheDepthCanName) {
  // Entries 0 and 1 of the 16-colour table are black and dark red; white is
  // nearer to dark red, and the white at entry 15 is out of 1-bit reach.
  TestImage source(2, 1, 24);
  source.Set(0, 0, 0xFFFFFF);
  source.Set(1, 0, 0x101010);
  TestImage target(2, 1, 1, Palette16());
  ASSERT_TRUE(ConvertPixels(source.ConstRows(), target.Rows()));
  EXPECT_EQ(target.row(0)[0] & 0xC0, 0x80);

  // A table shorter than the depth allows is used as it stands.
  const std::array<uint8_t, 8> blackAndWhite = {0, 0, 0, 0, 255, 255, 255, 0};
  TestImage shortTable(2, 1, 8, blackAndWhite);
  ASSERT_TRUE(ConvertPixels(source.ConstRows(), shortTable.Rows()));
  EXPECT_EQ(shortTable.row(0)[0], 1);
  EXPECT_EQ(shortTable.row(0)[1], 0);
}

TEST(ConvertPixelsTest, RefusesBadInputAndWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(ConstPixelRows&, PixelRows&)> spoil;
  };
  const std::array<uint8_t, 3> partEntry = {1, 2, 3};
  const Case cases[] = {
      {"widths differ", [](auto& s, auto&) { s.width = 3; }},
      {"heights differ", [](auto&, auto& t) { t.height = 1; }},
      {"no width", [](auto& s, auto& t) { s.width = t.width = 0; }},
      {"negative height", [](auto& s, auto& t) { s.height = t.height = -2; }},
      {"source depth", [](auto& s, auto&) { s.bits = 2; }},
      {"target depth", [](auto&, auto& t) { t.bits = 15; }},
      {"no source rows", [](auto& s, auto&) { s.first = nullptr; }},
      {"no target rows", [](auto&, auto& t) { t.first = nullptr; }},
      {"target rows overlap", [](auto&, auto& t) { t.stride = 3; }},
      {"empty target table", [](auto&, auto& t) { t.colourTable = {}; }},
      {"no whole target entry", [&](auto&, auto& t) { t.colourTable = partEntry; }},
  };
  for (const Case& c : cases) {
    TestImage source(4, 2, 32);
    TestImage target(4, 2, 8);
    ConstPixelRows sourceRows = source.ConstRows();
    PixelRows targetRows = target.Rows();
    const std::vector<uint8_t> before = target.bytes();
    c.spoil(sourceRows, targetRows);
    EXPECT_FALSE(ConvertPixels(sourceRows, targetRows)) << c.name;
    EXPECT_EQ(target.bytes(), before) << c.name;
  }
}

// Rows of runs of one colour (a few favourites, as on screen) mixed with
// single noisy pixels; alpha bytes are random and must not matter.
void PaintRunsAndNoise(TestImage& image, int32_t width, int32_t height, std::mt19937& random) {
  const Rgb favourites[] = {0xF0F0F0, 0x000000, 0x808080, 0xA0A0A4, 0xD4D0C8, 0x0A246A};
  const auto next = [&random] { return static_cast<uint32_t>(random()); };
  for (int32_t y = 0; y < height; ++y) {
    int32_t x = 0;
    while (x < width) {
      const uint32_t choice = next();
      const Rgb rgb = choice % 3 == 0 ? favourites[choice / 3 % 6] : next() & 0xFFFFFF;
      const int32_t run = choice % 2 == 0 ? 1 : static_cast<int32_t>(1 + next() % 12);
      for (const int32_t end = std::min(width, x + run); x < end; ++x) {
        image.Set(x, y, rgb);
        if (image.bits() == 32) image.row(y)[4 * x + 3] = static_cast<uint8_t>(next());
      }
    }
  }
}

TEST(ConvertPixelsTest, IndicesMatchThePlainScanOnRandomImages) {
  std::mt19937 random(12345);
  std::vector<uint8_t> randomTable(256 * 4);
  for (uint8_t& byte : randomTable) byte = static_cast<uint8_t>(random());
  const std::vector<uint8_t> palette256Copy(Palette256().begin(), Palette256().end());
  const std::vector<uint8_t> shortTable(randomTable.begin(), randomTable.begin() + 37 * 4);
  struct Target {
    const char* name;
    std::span<const uint8_t> table;
  };
  const Target targets[] = {{"Palette256", Palette256()},
                            {"copy of Palette256", palette256Copy},
                            {"random table", randomTable},
                            {"37 entries", shortTable}};
  for (const Target& t : targets) {
    for (const uint16_t sourceBits : std::array<uint16_t, 2>{32, 24}) {
      for (const int32_t width : {1, 3, 4, 5, 17, 64, 203}) {
        SCOPED_TRACE(std::string(t.name) + ", " + std::to_string(sourceBits) + " bits, width " +
                     std::to_string(width));
        const int32_t height = 1 + static_cast<int32_t>(random() % 5);
        TestImage source(width, height, sourceBits);
        PaintRunsAndNoise(source, width, height, random);
        TestImage target(width, height, 8, t.table);
        // Half of the time the source is walked bottom-up.
        const bool flip = random() % 2 == 0;
        const ConstPixelRows rows = flip ? AsConst(source.FlippedRows()) : source.ConstRows();
        ASSERT_TRUE(ConvertPixels(rows, target.Rows()));
        for (int32_t y = 0; y < height; ++y) {
          for (int32_t x = 0; x < width; ++x) {
            const Rgb rgb = source.Get(x, flip ? height - 1 - y : y);
            const uint8_t expected =
                NearestIndexByScan(t.table, static_cast<uint8_t>(rgb),
                                   static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16));
            ASSERT_EQ(target.row(y)[x], expected) << "pixel " << x << "," << y;
          }
        }
        EXPECT_TRUE(target.PaddingUntouched());
      }
    }
  }
}

}  // namespace
}  // namespace yunfan

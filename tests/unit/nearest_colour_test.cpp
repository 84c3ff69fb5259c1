#include "bitmap/nearest_colour.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "bitmap/palette.h"

namespace yunfan {
namespace nearest_colour_test {

struct Rgb {
  uint8_t red, green, blue;
};

Rgb EntryOf(std::span<const uint8_t> table, int index) {
  return {table[4 * index + 2], table[4 * index + 1], table[4 * index]};
}

TEST(Palette256Test, HoldsTheGridAndTheSystemColours) {
  struct Case {
    int index;
    Rgb colour;
  };
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00}},   {2, {0x00, 0x80, 0x00}},   {7, {0xC0, 0xC0, 0xC0}},
      {9, {0xA6, 0xCA, 0xF0}},   {10, {0x40, 0x20, 0x00}},  {32, {0x00, 0x80, 0x00}},
      {164, {0x80, 0x80, 0x80}}, {245, {0xA0, 0xC0, 0xC0}}, {246, {0xFF, 0xFB, 0xF0}},
      {248, {0x80, 0x80, 0x80}}, {249, {0xFF, 0x00, 0x00}}, {255, {0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    const Rgb entry = EntryOf(Palette256(), c.index);
    EXPECT_EQ(entry.red, c.colour.red) << "entry " << c.index;
    EXPECT_EQ(entry.green, c.colour.green) << "entry " << c.index;
    EXPECT_EQ(entry.blue, c.colour.blue) << "entry " << c.index;
  }
}

TEST(NearestPalette256IndexTest, KnownColoursGiveTheirLowestIndex) {
  struct Case {
    Rgb colour;
    uint8_t index;
  };
  // The first six rows are colours the table holds twice.
  const Case cases[] = {
      {{0x00, 0x80, 0x00}, 2},   {{0x80, 0x80, 0x00}, 3},   {{0x00, 0x00, 0x80}, 4},
      {{0x80, 0x00, 0x80}, 5},   {{0x00, 0x80, 0x80}, 6},   {{0x80, 0x80, 0x80}, 164},
      {{0xFF, 0x00, 0x00}, 249}, {{0xFF, 0xFF, 0xFF}, 255}, {{0x00, 0x00, 0x00}, 0},
      {{0x40, 0x20, 0x00}, 10},  {{0xA0, 0xC0, 0xC0}, 245}, {{0xFF, 0xFB, 0xF0}, 246},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestPalette256Index(c.colour.blue, c.colour.green, c.colour.red), c.index)
        << "colour " << int{c.colour.red} << "," << int{c.colour.green} << ","
        << int{c.colour.blue};
  }
}

TEST(NearestIndexByScanTest, PicksTheNearestEntryAndTheLowestIndexOnATie) {
  // Entries (blue, green, red, 0): black, red 100, red 200, black again.
  const std::array<uint8_t, 16> table = {0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 200, 0, 0, 0, 0, 0};
  struct Case {
    uint8_t red;
    uint8_t index;
  };
  const Case cases[] = {{0, 0}, {49, 0}, {50, 0}, {51, 1}, {150, 1}, {151, 2}, {255, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(NearestIndexByScan(table, 0, 0, c.red), c.index) << int{c.red};
}

TEST(NearestIndexByScanTest, EmptyAndShortTablesStayInside) {
  EXPECT_EQ(NearestIndexByScan({}, 10, 20, 30), 0);
  // Three bytes are no whole entry; five bytes are one.
  const std::array<uint8_t, 5> table = {9, 9, 9, 0, 255};
  EXPECT_EQ(NearestIndexByScan(std::span(table).first(3), 255, 255, 255), 0);
  EXPECT_EQ(NearestIndexByScan(table, 255, 255, 255), 0);
}

// The nearest entry of Palette256 for one red and green and every blue, by
// the plain rule: entries in index order, a strictly smaller distance wins.
// Blue runs innermost over fixed-size arrays so that an optimising compiler
// vectorises it, which keeps the full sweep of 2^24 colours to seconds.
class BlueLineReference {
 public:
  BlueLineReference() {
    for (int level = 0; level < 256; ++level)
      for (int blue = 0; blue < 256; ++blue)
        squares_[level][blue] = (blue - level) * (blue - level);
  }

  std::array<int32_t, 256> Nearest(int red, int green) const {
    std::array<int32_t, 256> best;
    std::array<int32_t, 256> index{};
    best.fill(std::numeric_limits<int32_t>::max());
    const auto& palette = Palette256();
    for (int32_t entry = 0; entry < 256; ++entry) {
      const int32_t dr = red - palette[4 * entry + 2], dg = green - palette[4 * entry + 1];
      const int32_t base = dr * dr + dg * dg;
      const std::array<int32_t, 256>& blueSquares = squares_[palette[4 * entry]];
      for (int blue = 0; blue < 256; ++blue) {
        const int32_t distance = base + blueSquares[blue];
        const bool nearer = distance < best[blue];
        best[blue] = nearer ? distance : best[blue];
        index[blue] = nearer ? entry : index[blue];
      }
    }
    return index;
  }

 private:
  std::vector<std::array<int32_t, 256>> squares_ = std::vector<std::array<int32_t, 256>>(256);
};

// Every colour in optimised builds. Instrumented debug builds take the
// colours with two channels on a multiple of 16 or just above it, or at 255
// (the levels of the table, the points where its grid changes level, and
// every other cell edge of the lookup), and the third channel running
// through all 256 values.
TEST(NearestPalette256IndexTest, AgreesWithThePlainScanEverywhere) {
#ifdef NDEBUG
  const BlueLineReference reference;
  // The line reference is itself checked against the plain scan first.
  for (int red : {0, 17, 128, 255}) {
    const auto expected = reference.Nearest(red, 255 - red);
    for (int blue = 0; blue < 256; ++blue) {
      ASSERT_EQ(expected[blue],
                NearestIndexByScan(Palette256(), static_cast<uint8_t>(blue),
                                   static_cast<uint8_t>(255 - red), static_cast<uint8_t>(red)));
    }
  }
  for (int red = 0; red < 256; ++red) {
    for (int green = 0; green < 256; ++green) {
      const auto expected = reference.Nearest(red, green);
      for (int blue = 0; blue < 256; ++blue) {
        const uint8_t got = NearestPalette256Index(
            static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red));
        if (got != expected[blue]) {
          FAIL() << "colour " << red << "," << green << "," << blue << ": " << int{got}
                 << " instead of " << expected[blue];
        }
      }
    }
  }
#else
  std::vector<int> edges;
  for (int v = 0; v < 256; ++v)
    if (v % 16 <= 1 || v == 255) edges.push_back(v);
  for (int dense = 0; dense < 3; ++dense) {
    for (int a : edges) {
      for (int b : edges) {
        for (int v = 0; v < 256; ++v) {
          const std::array<int, 3> bgr = dense == 0   ? std::array{v, a, b}
                                         : dense == 1 ? std::array{a, v, b}
                                                      : std::array{a, b, v};
          const auto blue = static_cast<uint8_t>(bgr[0]), green = static_cast<uint8_t>(bgr[1]),
                     red = static_cast<uint8_t>(bgr[2]);
          const uint8_t expected = NearestIndexByScan(Palette256(), blue, green, red);
          const uint8_t got = NearestPalette256Index(blue, green, red);
          if (got != expected) {
            FAIL() << "colour " << int{red} << "," << int{green} << "," << int{blue} << ": "
                   << int{got} << " instead of " << int{expected};
          }
        }
      }
    }
  }
#endif
}

TEST(NearestPalette256IndicesTest, GivesTheSingleColourAnswerForEveryPixel) {
  std::mt19937 random(7);
  for (const std::size_t count : {0u, 1u, 3u, 4u, 5u, 8u, 333u}) {
    // Runs of repeated colours, with alpha bytes that must not matter.
    std::vector<uint8_t> pixels(4 * count);
    for (std::size_t i = 0; i < count; ++i) {
      const uint32_t word =
          (i > 0 && random() % 3 != 0)
              ? (pixels[4 * i - 4] | pixels[4 * i - 3] << 8 | pixels[4 * i - 2] << 16)
              : static_cast<uint32_t>(random());
      pixels[4 * i] = static_cast<uint8_t>(word);
      pixels[4 * i + 1] = static_cast<uint8_t>(word >> 8);
      pixels[4 * i + 2] = static_cast<uint8_t>(word >> 16);
      pixels[4 * i + 3] = static_cast<uint8_t>(random());
    }
    // One spare index past the end shows that nothing is written there.
    std::vector<uint8_t> indices(count + 1, 0xEE);
    NearestPalette256Indices(pixels, std::span(indices).first(count));
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(indices[i],
                NearestPalette256Index(pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]))
          << "pixel " << i << " of " << count;
    }
    EXPECT_EQ(indices[count], 0xEE);
  }
}

// The same pixels in each layout give the indices their BGRA form gives:
// runs of repeats and fresh colours (some near the system colours, whose
// cells hold lists), counts that end inside a group of four, and rows held
// in storage of exactly their size so that a read past the last pixel is
// caught by the sanitizers.
TEST(NearestPalette256IndicesTest, EveryLayoutGivesTheIndicesOfItsBgraForm) {
  struct Layout {
    const char* name;
    int bytesPerPixel;
    bool redFirst;
  };
  const Layout layouts[] = {
      {"BGR", 3, false}, {"RGB", 3, true}, {"BGRA", 4, false}, {"RGBA", 4, true}};
  std::mt19937 random(11);
  for (const std::size_t count : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 257u}) {
    std::vector<uint8_t> bgra(4 * count);
    for (std::size_t i = 0; i < count; ++i) {
      const bool repeat = i > 0 && random() % 3 == 0;
      const bool nearSystem = random() % 4 == 0;
      for (int c = 0; c < 3; ++c) {
        bgra[4 * i + c] = repeat       ? bgra[4 * i - 4 + c]
                          : nearSystem ? static_cast<uint8_t>(0xC0 + random() % 0x40)
                                       : static_cast<uint8_t>(random());
      }
      bgra[4 * i + 3] = static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> expected(count);
    NearestPalette256Indices(bgra, expected);
    for (const Layout& layout : layouts) {
      const auto step = static_cast<std::size_t>(layout.bytesPerPixel);
      std::vector<uint8_t> pixels(step * count);
      for (std::size_t i = 0; i < count; ++i) {
        pixels[step * i] = bgra[4 * i + (layout.redFirst ? 2 : 0)];
        pixels[step * i + 1] = bgra[4 * i + 1];
        pixels[step * i + 2] = bgra[4 * i + (layout.redFirst ? 0 : 2)];
        if (step == 4) pixels[step * i + 3] = static_cast<uint8_t>(random());
      }
      std::vector<uint8_t> indices(count + 1, 0xEE);
      NearestPalette256Indices(pixels, {layout.bytesPerPixel, layout.redFirst},
                               std::span(indices).first(count));
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(indices[i], expected[i]) << layout.name << " pixel " << i << " of " << count;
      EXPECT_EQ(indices[count], 0xEE) << layout.name;
    }
  }
}

}  // namespace nearest_colour_test
}  // namespace yunfan

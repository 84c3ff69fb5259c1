/*
 * Checks that the template cache gives the same pixels as a direct decode, whatever was asked for
 * before. Each test feeds BMP files to its own cache through Got and compares the result with
 * Decoded, which bypasses the cache. The order of calls matters, since empty bytes ask for the
 * last template.
 */
#include "vision/template_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bitmap/bitmap_object.h"
#include "vision/pixel_image_fill.h"

namespace yunfan {
namespace template_cache_test {

using Bytes = std::vector<uint8_t>;

// A 24-bit BMP file of one colour (0x00BBGGRR) with a pixel of another.
Bytes Picture(int32_t width, int32_t height, uint32_t colour, uint32_t dot = 0xFFFFFF) {
  新位图操作类 image;
  // EXPECT is used because googletest's ASSERT macros cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(image.CreateBlank(width, height, 24));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image.WritePixel(x, y, colour);
  image.WritePixel(width / 2, height / 2, dot);
  return image.ToBmpFileBytes();
}

Bytes Decoded(const Bytes& file) {
  PixelImage image;
  EXPECT_TRUE(FillPixelImageFromBmp(file, image));
  return image.pixels;
}

Bytes Got(TemplateCache& cache, std::span<const uint8_t> file) {
  // The pixels are copied out, so a result does not depend on how long the cache keeps the entry.
  // Null becomes empty bytes, which differ from any decoded picture.
  const PixelImage* image = cache.Get(file);
  return image ? image->pixels : Bytes{};
}

TEST(TemplateCache, SameSizeDifferentContentIsDecodedAfresh) {
  TemplateCache cache;
  const Bytes red = Picture(6, 5, 0x0000FF), blue = Picture(6, 5, 0xFF0000);
  // This differs from red in its centre pixel alone, so neither the size nor most of the content
  // tells them apart.
  const Bytes blueDot = Picture(6, 5, 0x0000FF, 0xFF0000);
  ASSERT_EQ(red.size(), blue.size());
  ASSERT_NE(Decoded(red), Decoded(blueDot));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Got(cache, red), Decoded(red));
    EXPECT_EQ(Got(cache, blue), Decoded(blue));
    EXPECT_EQ(Got(cache, blueDot), Decoded(blueDot));
  }
  // Six calls leave three entries: the second round adds none.
  EXPECT_EQ(cache.size(), 3u);
}

// A caller that reuses one buffer for its pictures: the address and size
// stay, the content changes.
TEST(TemplateCache, BufferRewrittenInPlaceIsANewTemplate) {
  TemplateCache cache;
  const Bytes red = Picture(4, 4, 0x0000FF), green = Picture(4, 4, 0x00FF00);
  Bytes buffer = red;
  EXPECT_EQ(Got(cache, buffer), Decoded(red));
  buffer = green;
  EXPECT_EQ(Got(cache, buffer), Decoded(green));
  buffer = red;
  EXPECT_EQ(Got(cache, buffer), Decoded(red));
}

TEST(TemplateCache, EmptyBytesAskForTheLastTemplate) {
  TemplateCache cache;
  const Bytes red = Picture(3, 3, 0x0000FF), green = Picture(5, 2, 0x00FF00);
  // 20 bytes end inside the BMP headers, which take 54.
  const Bytes broken(red.begin(), red.begin() + 20);
  EXPECT_EQ(cache.Get({}), nullptr) << "before any template";
  Got(cache, red);
  Got(cache, green);
  EXPECT_EQ(Got(cache, {}), Decoded(green));
  Got(cache, red);  // found in the cache: it is still the last one
  EXPECT_EQ(Got(cache, {}), Decoded(red));
  // A failed decode also forgets the last template; otherwise the next call would return red.
  EXPECT_EQ(cache.Get(broken), nullptr);
  EXPECT_EQ(cache.Get({}), nullptr) << "after a template that does not decode";
  EXPECT_EQ(Got(cache, green), Decoded(green)) << "kept entries outlive a bad template";
}

TEST(TemplateCache, ManyTemplatesInTurnStayCorrectAndBounded) {
  TemplateCache cache;
  std::vector<Bytes> pictures;
  // Five more pictures than the cache may hold, so every round asks again for some that were
  // dropped.
  for (uint32_t i = 0; i < TemplateCache::kMaxEntries + 5; ++i)
    pictures.push_back(Picture(7, 3, 0x010101 * i, 0x0000FF));
  for (int round = 0; round < 3; ++round)
    for (const Bytes& picture : pictures) {
      EXPECT_EQ(Got(cache, picture), Decoded(picture));
      EXPECT_LE(cache.size(), TemplateCache::kMaxEntries);
    }
}

TEST(TemplateCache, PictureLargerThanTheBudgetIsStillServed) {
  TemplateCache cache;
  const Bytes small = Picture(2, 2, 0x0000FF);
  // 2900 x 2900 black at 24 bits: about 25 MB of file and 8 MB at 8 bits.
  新位图操作类 blank;
  ASSERT_TRUE(blank.CreateBlank(2900, 2900, 24));
  const Bytes large = blank.ToBmpFileBytes();
  Got(cache, small);
  EXPECT_EQ(Got(cache, large), Decoded(large));
  // The small picture has been dropped, but the large one stays, since empty bytes must still find
  // it.
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(Got(cache, {}), Decoded(large));
}

}  // namespace
}  // namespace yunfan

#include "vision/pixel_image_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bitmap/bitmap_object.h"

namespace yunfan {
namespace pixel_image_fill_test {

// Colours that spread over the whole 256-colour table, with repeats, as
// screen content has them.
uint32_t ColourAt(int32_t x, int32_t y, uint32_t seed) {
  const uint32_t v =
      (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u) ^ seed;
  return (x + y) % 5 == 0 ? 0x00C0C0C0 : v & 0x00FFFFFF;
}

BgraImage Pixels(int32_t width, int32_t height, uint32_t seed) {
  BgraImage image{width, height, std::vector<uint8_t>(std::size_t(width) * height * 4)};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t colour = ColourAt(x, y, seed);  // 0x00BBGGRR
      uint8_t* pixel = image.row(y) + 4 * x;
      pixel[0] = static_cast<uint8_t>(colour >> 16);
      pixel[1] = static_cast<uint8_t>(colour >> 8);
      pixel[2] = static_cast<uint8_t>(colour);
      pixel[3] = 0xFF;  // screens may fill the fourth byte; it must not count
    }
  return image;
}

// The same pixels as a 24-bit BMP file, and as a bitmap object at 8 bits
// holds them after loading the file.
std::vector<uint8_t> BmpFileOf(const BgraImage& pixels) {
  新位图操作类 image;
  EXPECT_TRUE(image.CreateBlank(pixels.width, pixels.height, 24));
  for (int32_t y = 0; y < pixels.height; ++y)
    for (int32_t x = 0; x < pixels.width; ++x) image.WritePixel(x, y, ColourAt(x, y, 0));
  return image.ToBmpFileBytes();
}

std::vector<uint8_t> BitmapObjectBytes(std::span<const uint8_t> bmpFile) {
  新位图操作类 image;
  EXPECT_TRUE(image.LoadFromBmpBytes(bmpFile));
  EXPECT_TRUE(image.ConvertDepth(8));
  return image.GetPixelBytes();
}

struct Size {
  int32_t width, height;
};

class PixelImageFillTest : public testing::TestWithParam<Size> {};

// Widths on either side of a multiple of 4 give rows with and without
// padding.
INSTANTIATE_TEST_SUITE_P(Sizes, PixelImageFillTest,
                         testing::Values(Size{1, 1}, Size{3, 2}, Size{4, 3}, Size{5, 7},
                                         Size{67, 33}));

TEST_P(PixelImageFillTest, BmpFileGivesTheBitmapObjectsBytes) {
  const auto [width, height] = GetParam();
  const std::vector<uint8_t> file = BmpFileOf(Pixels(width, height, 0));
  PixelImage image;
  ASSERT_TRUE(FillPixelImageFromBmp(file, image));
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_EQ(image.pixels, BitmapObjectBytes(file));
}

// Storage reused from a larger image, then a smaller one of another shape,
// must not leak old pixels into the padding.
TEST_P(PixelImageFillTest, ReusedStorageGivesFreshBytes) {
  const auto [width, height] = GetParam();
  const BgraImage pixels = Pixels(width, height, 0);
  PixelImage fresh, reused;
  ASSERT_TRUE(FillPixelImage(pixels.view(), fresh));
  ASSERT_TRUE(FillPixelImage(Pixels(width + 3, height + 1, 7).view(), reused));
  ASSERT_TRUE(FillPixelImage(pixels.view(), reused));
  EXPECT_EQ(reused.pixels, fresh.pixels);
  ASSERT_TRUE(FillPixelImage(Pixels(width, height, 9).view(), reused));
  ASSERT_TRUE(FillPixelImage(pixels.view(), reused));
  EXPECT_EQ(reused.pixels, fresh.pixels);
  EXPECT_EQ(fresh.pixels, BitmapObjectBytes(BmpFileOf(pixels)));
}

// A frame with one pixel of row y at column x given another colour.
BgraImage WithPixelChanged(BgraImage image, int32_t x, int32_t y) {
  image.row(y)[4 * x] ^= 0x80;
  return image;
}

// A refill converts only the changed rows, so each step checks it against a
// fresh fill: the same frame again, a change in the top row and in the last
// pixel of the bottom row, a frame new everywhere, another size, and the
// image filled by other means with the remembered pixels dropped.
TEST_P(PixelImageFillTest, RefillGivesTheBytesOfAFreshFill) {
  const auto [width, height] = GetParam();
  const BgraImage frame = Pixels(width, height, 0);
  PixelImage image;
  BgraImage last;
  const auto expectFreshBytes = [&](const BgraImage& shown, const char* step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(RefillPixelImage(shown.view(), last, image));
    PixelImage fresh;
    ASSERT_TRUE(FillPixelImage(shown.view(), fresh));
    EXPECT_EQ(image.width, shown.width);
    EXPECT_EQ(image.height, shown.height);
    EXPECT_EQ(image.pixels, fresh.pixels);
    EXPECT_EQ(last.pixels, shown.pixels);
  };
  expectFreshBytes(frame, "first");
  expectFreshBytes(frame, "the same again");
  expectFreshBytes(WithPixelChanged(frame, 0, 0), "top row");
  expectFreshBytes(WithPixelChanged(frame, width - 1, height - 1), "bottom row's last pixel");
  expectFreshBytes(Pixels(width, height, 9), "new everywhere");
  expectFreshBytes(Pixels(width + 1, height + 2, 3), "another size");
  ASSERT_TRUE(FillPixelImage(Pixels(width, height, 5).view(), image));
  last = {};
  expectFreshBytes(frame, "filled by other means");
}

TEST(PixelImageFill, RefusesWhatHoldsNoPixels) {
  PixelImage image;
  const uint8_t pixel[4] = {};
  EXPECT_FALSE(FillPixelImage({}, image));
  EXPECT_FALSE(FillPixelImage({pixel, 4, 0, 1}, image));
  EXPECT_FALSE(FillPixelImage({pixel, 4, 1, -1}, image));
  EXPECT_FALSE(FillPixelImageFromBmp({}, image));
  const std::vector<uint8_t> notBmp(100, 'x');
  EXPECT_FALSE(FillPixelImageFromBmp(notBmp, image));
  BgraImage last;
  EXPECT_FALSE(RefillPixelImage({}, last, image));
  EXPECT_TRUE(last.empty());
}

}  // namespace pixel_image_fill_test
}  // namespace yunfan

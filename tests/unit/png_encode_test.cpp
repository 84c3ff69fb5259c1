// PNG files written by the platform's encoder read back as the same pixels
// through its decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/failure.h"
#include "platform/picture.h"

namespace yunfan {
namespace png_encode_test {

// Rows with room to spare past each row's last pixel, every pixel a colour
// of its own and a fourth byte that must not reach the file.
struct PaddedPixels {
  int32_t width, height;
  std::ptrdiff_t stride;
  std::vector<uint8_t> bytes;

  PaddedPixels(int32_t w, int32_t h, int32_t padding)
      : width(w), height(h), stride(std::ptrdiff_t{w} * 4 + padding), bytes(stride * h, 0xEE) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* pixel = bytes.data() + y * stride + x * 4;
        pixel[0] = static_cast<uint8_t>(x * 37 + y);
        pixel[1] = static_cast<uint8_t>(y * 11 + 200);
        pixel[2] = static_cast<uint8_t>((x ^ y) * 5);
        pixel[3] = static_cast<uint8_t>(x + 1);
      }
  }
  BgraView view() const { return {bytes.data(), stride, width, height}; }
};

TEST(PngEncodeTest, PixelsComeBackThroughTheDecoder) {
  struct Case {
    int32_t width, height, padding;
  } cases[] = {
      {7, 5, 0},    // odd width: rows of three-byte pixels are not word-aligned
      {1, 1, 0},    // the smallest picture
      {13, 3, 12},  // the view's rows are longer than its pixels
      {3, 130, 4},  // taller than the encoder's bands of rows
      {300, 2, 0},  // wide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " + " +
                 std::to_string(c.padding));
    const PaddedPixels pixels(c.width, c.height, c.padding);
    const std::vector<uint8_t> png = platform::EncodePng(pixels.view());
    ASSERT_FALSE(png.empty()) << LastFailure().ToString();
    const auto decoded = platform::DecodePicture(png);
    ASSERT_TRUE(decoded) << LastFailure().ToString();
    EXPECT_EQ(decoded->bits, 24);
    ASSERT_EQ(decoded->image.width, c.width);
    ASSERT_EQ(decoded->image.height, c.height);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        const uint8_t* in = pixels.view().row(y) + x * 4;
        const uint8_t* out = decoded->image.row(y) + x * 4;
        ASSERT_EQ(out[0], in[0]) << x << ", " << y;
        ASSERT_EQ(out[1], in[1]) << x << ", " << y;
        ASSERT_EQ(out[2], in[2]) << x << ", " << y;
      }
  }
}

TEST(PngEncodeTest, NoPixelsGiveNoFileAndSayWhy) {
  const uint8_t pixel[4] = {1, 2, 3, 4};
  const BgraView empty[] = {{pixel, 4, 0, 1}, {pixel, 4, 1, 0}, {nullptr, 4, 1, 1}};
  for (const BgraView& view : empty) {
    ClearLastFailure();
    EXPECT_TRUE(platform::EncodePng(view).empty());
    EXPECT_FALSE(LastFailure().empty());
  }
}

}  // namespace
}  // namespace yunfan

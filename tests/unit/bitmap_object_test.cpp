#include "bitmap/bitmap_object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/palette.h"
#include "platform/window.h"

namespace yunfan {
namespace bitmap_object_test {

using Bytes = std::vector<uint8_t>;

uint32_t U32At(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Colours as the pixel operations take them: 0x00BBGGRR.
constexpr uint32_t kRed = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0, kTeal = 0x80C020;

// A width x height image at `bits` whose pixel (x, y) has colour f(x, y).
template <typename ColourOf>
void Paint(新位图操作类& image, int32_t width, int32_t height, int32_t bits, ColourOf colourOf) {
  ASSERT_TRUE(image.CreateBlank(width, height, bits));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) ASSERT_TRUE(image.WritePixel(x, y, colourOf(x, y)));
}

uint32_t Gradient(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x * 37 % 256) | static_cast<uint32_t>(y * 53 % 256) << 8 |
         static_cast<uint32_t>((x + y) * 11 % 256) << 16;
}

// Everything a reader can see of an object that holds no image.
void ExpectEmpty(新位图操作类& image) {
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_EQ(image.GetBitsPerPixel(), 0);
  EXPECT_EQ(image.GetDibWidth(), 0);
  EXPECT_EQ(image.GetDibHeight(), 0);
  EXPECT_EQ(image.GetDibBitCount(), 0);
  EXPECT_FALSE(image.GetBitmapHandle());
  EXPECT_FALSE(image.GetMemoryDc());
  EXPECT_EQ(image.GetPackedDibAddress(), nullptr);
  EXPECT_EQ(image.GetPixelDataAddress(), nullptr);
  EXPECT_EQ(image.GetPaletteAddress(), nullptr);
  EXPECT_EQ(image.GetPixelDataSize(), 0);
  EXPECT_EQ(image.GetPaletteSize(), 0);
  EXPECT_EQ(image.GetRowStride(), 0);
  EXPECT_TRUE(image.GetPixelBytes().empty());
  EXPECT_EQ(image.ReadPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_FALSE(image.WritePixel(0, 0, kRed));
  const Bytes file = image.ToBmpFileBytes();
  ASSERT_EQ(file.size(), 14u);
  EXPECT_EQ(U32At(file, 2), 14u);
  EXPECT_EQ(U32At(file, 10), 54u);
}

TEST(BitmapObjectTest, FreshAndReleasedObjectsAreEmpty) {
  新位图操作类 image;
  ExpectEmpty(image);
  image.Release();
  ExpectEmpty(image);
  ASSERT_TRUE(image.CreateBlank(4, 4, 24));
  image.Release();
  ExpectEmpty(image);
  EXPECT_TRUE(image.GetScreenDc());
}

TEST(BitmapObjectTest, RowStrideForBits) {
  struct Case {
    int32_t bits, stride;
  } cases[] = {{0, 0}, {1, 4}, {31, 4}, {32, 4}, {33, 8}, {64, 8}, {65, 12}, {43 * 24, 132}};
  for (const auto& c : cases) EXPECT_EQ(新位图操作类::RowStrideForBits(c.bits), c.stride) << c.bits;
}

TEST(BitmapObjectTest, PackedDibLayoutForEveryDepth) {
  struct Case {
    int32_t width, height, bits, tableBytes, stride;
  } cases[] = {{2, 2, 1, 8, 4},   {5, 3, 4, 64, 4},     {5, 3, 8, 1024, 8}, {43, 22, 8, 1024, 44},
               {5, 3, 16, 0, 12}, {43, 22, 24, 0, 132}, {5, 3, 32, 0, 20},  {1, 1, 32, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
    新位图操作类 image;
    ASSERT_TRUE(image.CreateBlank(c.width, c.height, c.bits));
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(image.GetBitsPerPixel(), c.bits);
    EXPECT_EQ(image.GetDibWidth(), c.width);
    EXPECT_EQ(image.GetDibHeight(), c.height);
    EXPECT_EQ(image.GetDibBitCount(), c.bits);
    EXPECT_EQ(image.GetPaletteSize(), c.tableBytes);
    EXPECT_EQ(image.GetRowStride(), c.stride);
    EXPECT_EQ(image.GetPixelDataSize(), c.stride * c.height);
    EXPECT_EQ(image.GetPixelDataAddress() - image.GetPackedDibAddress(), 40 + c.tableBytes);
    EXPECT_EQ(image.GetPaletteAddress() != nullptr, c.tableBytes != 0);
    const Bytes pixels = image.GetPixelBytes();
    EXPECT_EQ(pixels, Bytes(static_cast<std::size_t>(c.stride * c.height), 0));
    const std::span<const uint8_t> table = DefaultPaletteForBits(static_cast<uint16_t>(c.bits));
    if (!table.empty()) {
      EXPECT_TRUE(std::equal(table.begin(), table.end(), image.GetPaletteAddress()));
    }
    const Bytes header(image.GetPackedDibAddress(), image.GetPackedDibAddress() + 40);
    EXPECT_EQ(header,
              新位图操作类::InfoHeaderToBytes(
                  {40, c.width, c.height, 1, static_cast<uint16_t>(c.bits), 0, 0, 0, 0, 0, 0}));
  }
}

TEST(BitmapObjectTest, OneBitTwoByTwoIsFiftySixBytes) {
  新位图操作类 image;
  ASSERT_TRUE(image.BuildPackedDib(2, 2, 1));
  const Bytes packed(image.GetPackedDibAddress(), image.GetPackedDibAddress() + 56);
  EXPECT_EQ(Bytes(packed.begin() + 40, packed.begin() + 48),
            (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
  EXPECT_EQ(image.GetPixelDataSize(), 8);
}

// A conversion refused keeps the image; a load or a blank image refused has
// released it first, as every load does.
TEST(BitmapObjectTest, RefusedDepthsKeepTheImageOrLeaveTheObjectEmpty) {
  新位图操作类 source;
  ASSERT_TRUE(source.CreateBlank(3, 3, 24));
  for (const int32_t bits : {2, 3, 7, 15, 64, -8}) {
    SCOPED_TRACE(bits);
    新位图操作类 image;
    Paint(image, 3, 2, 24, Gradient);
    const Bytes before = image.ToBmpFileBytes();
    EXPECT_FALSE(image.BuildPackedDib(3, 3, bits));
    EXPECT_FALSE(image.ConvertDepth(bits));
    EXPECT_EQ(image.ToBmpFileBytes(), before);
    EXPECT_EQ(image.GetBitsPerPixel(), 24);
    EXPECT_FALSE(image.CreateBlank(3, 3, bits));
    ExpectEmpty(image);
    Paint(image, 3, 2, 24, Gradient);
    EXPECT_FALSE(image.LoadFromBitmapHandle(source.GetBitmapHandle(), bits));
    ExpectEmpty(image);
  }
}

TEST(BitmapObjectTest, AbsurdSizesAreRefused) {
  新位图操作类 image;
  EXPECT_FALSE(image.CreateBlank(0, 5, 8));
  EXPECT_FALSE(image.CreateBlank(5, -1, 8));
  EXPECT_FALSE(image.CreateBlank(1 << 20, 1 << 20, 32));
  EXPECT_FALSE(image.CreateBlank(INT32_MAX, 1, 32));
  ExpectEmpty(image);
}

TEST(BitmapObjectTest, ColourToPaletteIndexThroughOnePixel) {
  struct Case {
    uint32_t colour;
    uint8_t index;
  } cases[] = {{kRed, 249}, {kWhite, 255}, {kBlack, 0}};
  for (const auto& c : cases) {
    新位图操作类 image;
    ASSERT_TRUE(image.CreateBlank(1, 1, 32));
    ASSERT_TRUE(image.WritePixel(0, 0, c.colour));
    ASSERT_TRUE(image.ConvertDepth(8));
    EXPECT_EQ(image.GetPixelBytes(), (Bytes{c.index, 0, 0, 0})) << std::hex << c.colour;
    EXPECT_EQ(image.ReadPixel(0, 0), c.colour);
  }
}

TEST(BitmapObjectTest, DirtyPixelsReachEveryReader) {
  新位图操作类 image;
  ASSERT_TRUE(image.CreateBlank(2, 2, 24));
  ASSERT_TRUE(image.WritePixel(1, 0, kTeal));
  // The top row is stored last; pixel (1, 0) is bytes 11..13.
  const Bytes pixels = image.GetPixelBytes();
  EXPECT_EQ(Bytes(pixels.begin() + 11, pixels.begin() + 14), (Bytes{0x80, 0xC0, 0x20}));

  ASSERT_TRUE(image.WritePixel(0, 1, kRed));
  EXPECT_FALSE(image.WritePixel(2, 0, kWhite));  // outside: must not lose the write before it
  EXPECT_EQ(image.GetPixelBytes()[2], 0xFF);
  ASSERT_TRUE(image.WritePixel(0, 0, kWhite));
  EXPECT_EQ(image.ReadPixel(0, 0), kWhite);
  ASSERT_TRUE(image.WritePixel(1, 1, kWhite));
  const Bytes file = image.ToBmpFileBytes();
  EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 60), (Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(BitmapObjectTest, ReadPixelGivesTableColoursAndRefusesOutsidePoints) {
  新位图操作类 image;
  Paint(image, 3, 2, 32, [](int32_t x, int32_t) { return x == 1 ? kRed : kWhite; });
  ASSERT_TRUE(image.ConvertDepth(8));
  EXPECT_EQ(image.ReadPixel(1, 1), kRed);
  EXPECT_EQ(image.ReadPixel(2, 0), kWhite);
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}})
    EXPECT_EQ(image.ReadPixel(x, y), 0xFFFFFFFFu) << x << "," << y;
}

TEST(BitmapObjectTest, ConvertDepthKeepsColoursThroughEveryDepth) {
  // Colours every depth can hold exactly: the two of the 1-bit table.
  for (const int32_t bits : {1, 4, 8, 16, 24, 32}) {
    新位图操作类 image;
    Paint(image, 5, 3, 24, [](int32_t x, int32_t y) { return (x + y) % 2 ? kWhite : kBlack; });
    ASSERT_TRUE(image.ConvertDepth(bits));
    EXPECT_EQ(image.GetBitsPerPixel(), bits);
    EXPECT_EQ(image.GetDibBitCount(), bits);
    ASSERT_TRUE(image.ConvertDepth(24));
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x)
        EXPECT_EQ(image.ReadPixel(x, y), (x + y) % 2 ? kWhite : kBlack) << bits;
  }
  新位图操作类 empty;
  EXPECT_FALSE(empty.ConvertDepth(8));
  ExpectEmpty(empty);
}

TEST(BitmapObjectTest, EightBitPixelsArePaddedBottomUpRows) {
  新位图操作类 image;
  Paint(image, 5, 3, 32, [](int32_t, int32_t y) { return y == 0 ? kRed : kWhite; });
  ASSERT_TRUE(image.ConvertDepth(8));
  const Bytes expected = {255, 255, 255, 255, 255, 0, 0, 0,  //
                          255, 255, 255, 255, 255, 0, 0, 0,  //
                          249, 249, 249, 249, 249, 0, 0, 0};
  EXPECT_EQ(image.GetPixelBytes(), expected);
  const Bytes file = image.ToBmpFileBytes();
  EXPECT_EQ(file.size(), 1102u);
  EXPECT_EQ(U32At(file, 2), 1102u);
  EXPECT_EQ(U32At(file, 10), 1078u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
}

TEST(BitmapObjectTest, FileHeaderBytes) {
  const Bytes bytes = 新位图操作类::FileHeaderToBytes({0x4D42, 0x01020304, 5, 6, 0x0A0B0C0D});
  EXPECT_EQ(bytes, (Bytes{'B', 'M', 4, 3, 2, 1, 5, 0, 6, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
}

class LoadTest : public testing::Test {
 protected:
  // A 24-bit BMP file of a 7 x 5 gradient, as a BMP writer lays it out.
  static Bytes GradientFile24() {
    新位图操作类 image;
    Paint(image, 7, 5, 24, Gradient);
    return image.ToBmpFileBytes();
  }
};

TEST_F(LoadTest, TwentyFourBitFileLoadsAsThirtyTwoBitsKeepingEveryColour) {
  const Bytes file = GradientFile24();
  ASSERT_EQ(file.size(), 14u + 40 + 24 * 5);
  新位图操作类 image;
  ASSERT_TRUE(image.LoadFromBmpBytes(file));
  EXPECT_EQ(image.GetBitsPerPixel(), 32);
  EXPECT_EQ(image.GetWidth(), 7);
  EXPECT_EQ(image.GetHeight(), 5);
  const Bytes pixels = image.GetPixelBytes();
  ASSERT_EQ(pixels.size(), 7u * 4 * 5);
  for (std::size_t row = 0; row < 5; ++row)
    for (std::size_t x = 0; x < 7; ++x)
      for (std::size_t channel = 0; channel < 3; ++channel)
        EXPECT_EQ(pixels[row * 28 + x * 4 + channel], file[54 + row * 24 + x * 3 + channel]);

  const Bytes first = image.GetPixelBytes();
  ASSERT_TRUE(image.LoadFromBmpBytes(file));
  EXPECT_EQ(image.GetPixelBytes(), first);
}

// Loading straight at a depth skips the 32-bit image in between, and gives
// what the 32-bit load and a conversion give: every file of the decoder's
// corpus (colour tables, run lengths, bitfields) at every depth.
TEST_F(LoadTest, LoadingAtADepthEqualsLoadingThenConverting) {
  const std::filesystem::path corpus = std::filesystem::path(YF_TEST_DATA_DIR) / "bmp" / "good";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".bmp") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const int32_t bits : {1, 4, 8, 16, 24, 32}) {
      SCOPED_TRACE(entry.path().filename().string() + " at " + std::to_string(bits));
      新位图操作类 converted, direct;
      ASSERT_TRUE(converted.LoadFromBmpBytes(bytes));
      ASSERT_TRUE(converted.ConvertDepth(bits));
      ASSERT_TRUE(direct.LoadFromBmpBytes(bytes, bits));
      EXPECT_EQ(direct.ToBmpFileBytes(), converted.ToBmpFileBytes());
    }
  }
  EXPECT_GT(files, 20);
  新位图操作类 image;
  EXPECT_FALSE(image.LoadFromBmpBytes(GradientFile24(), 7));
}

TEST_F(LoadTest, SaveAndLoadRoundTripsAtTwentyFourBits) {
  新位图操作类 image;
  ASSERT_TRUE(image.LoadFromBmpBytes(GradientFile24()));
  ASSERT_TRUE(image.ConvertDepth(24));
  新位图操作类 again;
  ASSERT_TRUE(again.LoadFromBmpBytes(image.ToBmpFileBytes()));
  ASSERT_TRUE(again.ConvertDepth(24));
  EXPECT_EQ(again.GetPixelBytes(), image.GetPixelBytes());
}

TEST_F(LoadTest, UndecodableBytesLeaveTheObjectEmpty) {
  Bytes truncated = GradientFile24();
  truncated.resize(truncated.size() - 10);
  for (const Bytes& bytes : {Bytes{}, Bytes{'B', 'M'}, truncated}) {
    新位图操作类 image;
    ASSERT_TRUE(image.CreateBlank(2, 2, 8));
    EXPECT_FALSE(image.LoadFromBmpBytes(bytes));
    ExpectEmpty(image);
  }
}

TEST_F(LoadTest, FilesLoadByUtf8PathAndMissingFilesFail) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / std::filesystem::path(u8"新位图_测试.bmp");
  {
    const Bytes file = GradientFile24();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  const std::u8string utf8 = path.u8string();
  新位图操作类 image;
  EXPECT_TRUE(image.LoadFromBmpFile(std::string(utf8.begin(), utf8.end())));
  EXPECT_EQ(image.GetWidth(), 7);
  std::filesystem::remove(path);
  EXPECT_FALSE(image.LoadFromBmpFile(std::string(utf8.begin(), utf8.end())));
  ExpectEmpty(image);
}

TEST_F(LoadTest, BitmapHandleCopiesAnotherObjectsImage) {
  新位图操作类 source;
  ASSERT_TRUE(source.LoadFromBmpBytes(GradientFile24()));
  新位图操作类 copy;
  ASSERT_TRUE(copy.LoadFromBitmapHandle(source.GetBitmapHandle()));
  EXPECT_EQ(copy.GetBitsPerPixel(), 32);
  EXPECT_EQ(copy.GetPixelBytes(), source.GetPixelBytes());

  ASSERT_TRUE(copy.LoadFromBitmapHandle(source.GetBitmapHandle(), 8));
  EXPECT_EQ(copy.GetRowStride(), 8);
  EXPECT_TRUE(std::equal(Palette256().begin(), Palette256().end(), copy.GetPaletteAddress()));
  ASSERT_TRUE(source.ConvertDepth(8));
  EXPECT_EQ(copy.GetPixelBytes(), source.GetPixelBytes());

  EXPECT_FALSE(copy.LoadFromBitmapHandle(BitmapHandle()));
  ExpectEmpty(copy);
}

TEST(BitmapObjectTest, CopyRegionToPlacesTheRegionInABlankTarget) {
  新位图操作类 source;
  Paint(source, 20, 20, 24, Gradient);
  新位图操作类 target;
  ASSERT_TRUE(source.CopyRegionTo(target, 10, 10, 5, 5, 2, 3));
  ASSERT_EQ(target.GetWidth(), 7);
  ASSERT_EQ(target.GetHeight(), 8);
  EXPECT_EQ(target.GetBitsPerPixel(), 24);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 7; ++x) {
      const bool inside = x >= 2 && y >= 3;
      EXPECT_EQ(target.ReadPixel(x, y), inside ? Gradient(x + 8, y + 7) : kBlack) << x << "," << y;
    }
}

TEST(BitmapObjectTest, CopyRegionToDefaultsAndEdgeCases) {
  新位图操作类 source;
  Paint(source, 6, 4, 8, [](int32_t x, int32_t) { return x < 3 ? kRed : kWhite; });
  新位图操作类 whole;
  ASSERT_TRUE(source.CopyRegionTo(whole));
  EXPECT_EQ(whole.GetPixelBytes(), source.GetPixelBytes());

  // A region reaching past the source is copied as far as the source goes.
  新位图操作类 clipped;
  ASSERT_TRUE(source.CopyRegionTo(clipped, 4, 0, 4, 1));
  EXPECT_EQ(clipped.GetPixelBytes(), (Bytes{255, 255, 0, 0}));

  // Copying into itself reads the image before replacing it.
  ASSERT_TRUE(source.CopyRegionTo(source, 2, 0, 2, 1));
  EXPECT_EQ(source.GetPixelBytes(), (Bytes{249, 255, 0, 0}));

  新位图操作类 empty;
  EXPECT_FALSE(empty.CopyRegionTo(whole));
  EXPECT_EQ(whole.GetWidth(), 6);
}

// A region copy as a rule over the target's pixels: the target is
// (targetX + width) x (targetY + height), and its pixel (tx, ty) shows source
// pixel (tx - targetX + x, ty - targetY + y) when that lies in the region and
// in the source, black otherwise.
struct RegionCopy {
  int32_t x = 0, y = 0;
  std::optional<int32_t> width, height;
  int32_t targetX = 0, targetY = 0;
};

void ExpectCopiedByTheRule(新位图操作类& source, const RegionCopy& copy) {
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  const int64_t width = copy.width.value_or(source.GetWidth());
  const int64_t height = copy.height.value_or(source.GetHeight());
  const int64_t targetWidth = copy.targetX + width, targetHeight = copy.targetY + height;
  const bool fits =
      targetWidth > 0 && targetHeight > 0 && targetWidth <= kInt32Max && targetHeight <= kInt32Max;
  新位图操作类 target;
  ASSERT_TRUE(target.CreateBlank(1, 1, 24));
  const bool copied = source.CopyRegionTo(target, copy.x, copy.y, copy.width, copy.height,
                                          copy.targetX, copy.targetY);
  ASSERT_EQ(copied, fits);
  if (!copied) {
    EXPECT_EQ(target.GetWidth(), 1) << "a refused size leaves the target alone";
    return;
  }
  ASSERT_EQ(target.GetWidth(), targetWidth);
  ASSERT_EQ(target.GetHeight(), targetHeight);
  ASSERT_EQ(target.GetBitsPerPixel(), source.GetBitsPerPixel());
  for (int32_t ty = 0; ty < targetHeight; ++ty)
    for (int32_t tx = 0; tx < targetWidth; ++tx) {
      const int64_t column = int64_t{tx} - copy.targetX, row = int64_t{ty} - copy.targetY;
      const int64_t sx = column + copy.x, sy = row + copy.y;
      const bool inRegion = column >= 0 && row >= 0 && column < width && row < height;
      const bool inSource = sx >= 0 && sy >= 0 && sx < source.GetWidth() && sy < source.GetHeight();
      const uint32_t expected = inRegion && inSource ? source.ReadPixel(static_cast<int32_t>(sx),
                                                                        static_cast<int32_t>(sy))
                                                     : kBlack;
      ASSERT_EQ(target.ReadPixel(tx, ty), expected) << tx << "," << ty;
    }
}

// Regions reaching past the source on any side, placed anywhere in the
// target, down to the most extreme sizes and offsets: a copy costs the pixels
// copied, not the region asked for.
TEST(BitmapObjectTest, CopyRegionToFollowsTheRuleForEveryRegion) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kBillion = 1 << 30;
  const RegionCopy cases[] = {
      {},
      {1, 2, 3, 2, 0, 0},
      {1, 2, 3, 2, 4, 1},
      {-2, -1, 5, 4, 0, 0},
      {-2, -1, std::nullopt, std::nullopt, 3, 2},
      {4, 3, 9, 9, 0, 0},
      {6, 5, 2, 2, 1, 1},
      {2, 1, 4, 3, -2, -1},
      {0, 0, -3, 2, 5, 0},
      {0, 0, 0, 2, 0, 0},
      {0, 0, 2, 2, kMax, 0},
      {0, 0, 2, 2, 0, kMin},
      {kMin, kMin, 2, 2, 0, 0},
      {kMax, kMax, 2, 2, 1, 1},
      // Huge regions from a small source into a small target.
      {0, 0, kMax, 3, -(kMax - 7), 0},
      {0, 0, 3, kMax, 0, -(kMax - 7)},
      {-kBillion, 0, kBillion + 8, 4, -kBillion, 0},
      {0, -kBillion, 7, kBillion + 6, 0, -kBillion},
      {-kBillion, -kBillion, kBillion + 8, kBillion + 6, -kBillion + 1, -kBillion + 2},
      {kMin, 0, kMax, 2, kMin + 9, 0},
      {0, 0, kMax, kMax, kMin + 9, kMin + 9},
  };
  for (const int32_t bits : {1, 8, 24}) {
    新位图操作类 source;
    Paint(source, 6, 5, bits, [bits](int32_t x, int32_t y) {
      return bits == 1 ? ((x + y) % 3 ? kWhite : kBlack) : Gradient(x + 1, y + 1);
    });
    for (const RegionCopy& copy : cases) {
      SCOPED_TRACE(testing::Message()
                   << bits << " bits, from " << copy.x << "," << copy.y << " size "
                   << copy.width.value_or(-1) << "x" << copy.height.value_or(-1) << " to "
                   << copy.targetX << "," << copy.targetY);
      ExpectCopiedByTheRule(source, copy);
    }
  }
}

// Captures at the ends of the 32-bit range. A default size that reaches past
// 32 bits is refused; a rectangle off the screen or the window is black, or
// nothing at all without a display. No sum of coordinates may overflow.
TEST(BitmapObjectTest, CapturesAtExtremeCoordinatesAreRefusedOrBlack) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    int32_t x, y, width, height;
  } cases[] = {{kMin, kMin, 0, 0}, {kMin, 0, 0, 3},    {0, kMin, 4, 0},       {kMax, kMax, 0, 0},
               {kMin, kMin, 4, 3}, {kMax, kMax, 4, 3}, {kMax - 2, kMin, 4, 3}};
  const auto expectRefusedOrBlack = [](新位图操作类& image, bool taken, const Case& c) {
    if (!taken || c.width == 0 || c.height == 0) {
      EXPECT_FALSE(taken);
      EXPECT_EQ(image.GetWidth(), 0);
      return;
    }
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), c.height);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) EXPECT_EQ(image.ReadPixel(x, y), kBlack);
  };
  const WindowHandle desktop = platform::DesktopWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    新位图操作类 screen;
    expectRefusedOrBlack(screen, screen.CaptureScreen(c.x, c.y, c.width, c.height, 24), c);
    if (!desktop) continue;
    新位图操作类 window;
    expectRefusedOrBlack(window, window.CaptureWindow(desktop, c.x, c.y, c.width, c.height, 24), c);
  }
}

}  // namespace
}  // namespace yunfan

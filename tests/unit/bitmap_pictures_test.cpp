// The bitmap object's picture files, device-context captures, adopted bitmaps
// and window outputs that need no window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bitmap/bgr24_copy.h"
#include "bitmap/bitmap_object.h"
#include "bitmap/nearest_colour.h"
#include "core/failure.h"
#include "core/little_endian.h"
#include "platform/surface.h"

namespace yunfan {
namespace bitmap_pictures_test {

using Bytes = std::vector<uint8_t>;

Bytes ReadPicture(const std::string& name) {
  std::ifstream file(std::string(YF_TEST_PICTURE_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

uint32_t Gradient(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x * 37 % 256) | static_cast<uint32_t>(y * 53 % 256) << 8 |
         static_cast<uint32_t>((x + y) * 11 % 256) << 16;
}

void Paint(新位图操作类& image, int32_t width, int32_t height, int32_t bits) {
  ASSERT_TRUE(image.CreateBlank(width, height, bits));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) ASSERT_TRUE(image.WritePixel(x, y, Gradient(x, y)));
}

int ChannelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

// A picture file, its own depth and how far its pixels may be from what
// ImageMagick decodes (0 for the lossless formats).
struct PictureCase {
  const char* name;
  int32_t bits;
  int tolerance;
};

class PictureFileTest : public testing::TestWithParam<PictureCase> {};

// The reference is ImageMagick's decoding, which a lossless picture matches
// byte for byte at the same depth: a palette, grey or GIF picture comes at
// its true colours, 24 bits or 32 where a pixel is transparent.
TEST_P(PictureFileTest, DecodesAtItsOwnSizeAndDepthLikeImageMagick) {
  const PictureCase& c = GetParam();
  新位图操作类 picture, reference;
  ASSERT_TRUE(picture.LoadFromPictureBytes(ReadPicture(c.name))) << c.name;
  ASSERT_TRUE(reference.LoadFromBmpBytes(ReadPicture(std::string(c.name) + ".bmp")));
  ASSERT_TRUE(reference.ConvertDepth(c.bits));
  EXPECT_EQ(picture.GetWidth(), 37);
  EXPECT_EQ(picture.GetHeight(), 23);
  EXPECT_EQ(picture.GetBitsPerPixel(), c.bits);
  EXPECT_EQ(picture.GetDibBitCount(), c.bits);
  if (c.tolerance == 0) {
    EXPECT_EQ(picture.GetPixelBytes(), reference.GetPixelBytes());
    return;
  }
  int worst = 0;
  for (int32_t y = 0; y < 23; ++y)
    for (int32_t x = 0; x < 37; ++x)
      worst = std::max(worst, ChannelDistance(picture.ReadPixel(x, y), reference.ReadPixel(x, y)));
  EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureFileTest,
    testing::Values(PictureCase{"colour.png", 24, 0}, PictureCase{"interlaced.png", 24, 0},
                    PictureCase{"alpha.png", 32, 0}, PictureCase{"palette.png", 24, 0},
                    PictureCase{"grey.png", 24, 0}, PictureCase{"colour.jpg", 24, 6},
                    PictureCase{"grey.jpg", 24, 6}, PictureCase{"colour.gif", 24, 0},
                    PictureCase{"interlaced.gif", 24, 0}, PictureCase{"eight.png", 24, 0},
                    PictureCase{"eight.gif", 24, 0}, PictureCase{"clear.png", 32, 0},
                    PictureCase{"clear.gif", 32, 0}),
    [](const testing::TestParamInfo<PictureCase>& test) {
      std::string name = test.param.name;
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

// Every 8-bit image is on palette256, so that a value names one colour in
// every image the searches compare: the same picture from a palette PNG, a
// GIF or an 8-bit BMP of its own colour table gives, at 8 bits, the
// palette256 index of each pixel's colour.
TEST(EightBitRuleTest, APictureOfAnyFileHasThePalette256IndicesOfItsColours) {
  新位图操作类 truth;  // ImageMagick's decoding, at 24 bits
  ASSERT_TRUE(truth.LoadFromBmpBytes(ReadPicture("eight.png.bmp")));
  const int32_t width = truth.GetWidth(), height = truth.GetHeight();
  const int32_t stride = (width + 3) / 4 * 4;
  Bytes expected(static_cast<std::size_t>(stride * height), 0);  // rows bottom-up
  std::set<uint8_t> values;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t value = NearestPalette256Index(ColourRef(truth.ReadPixel(x, y)));
      expected[static_cast<std::size_t>((height - 1 - y) * stride + x)] = value;
      values.insert(value);
    }
  ASSERT_GT(values.size(), 10u) << "the picture shows too few colours to tell anything";
  const Bytes eightBitBmp = ReadPicture("eight.bmp");
  ASSERT_EQ(ReadLe16(&eightBitBmp[28]), 8);
  for (const char* name : {"eight.png", "eight.gif", "eight.bmp"}) {
    SCOPED_TRACE(name);
    新位图操作类 picture;
    ASSERT_TRUE(picture.LoadFromPictureBytes(ReadPicture(name)));
    // As `yfvision convert --bits 8` converts it: its BMP bytes loaded
    // straight at 8 bits.
    新位图操作类 straight;
    ASSERT_TRUE(straight.LoadFromBmpBytes(picture.ToBmpFileBytes(), 8));
    EXPECT_EQ(straight.GetPixelBytes(), expected);
    // Loaded at 8 bits (the BMP, at its header's depth) or converted to 8.
    if (picture.GetBitsPerPixel() != 8) {
      ASSERT_TRUE(picture.ConvertDepth(8));
    }
    EXPECT_EQ(picture.GetPixelBytes(), expected);
    ASSERT_NE(picture.GetPaletteAddress(), nullptr);
    EXPECT_TRUE(IsPalette256({picture.GetPaletteAddress(), 1024}));
  }
}

// A JPEG's bytes at the BMP header's width position are its thumbnail size,
// 0 here: that is no reason to refuse it.
TEST(PictureBytesTest, JpegWithZeroesAtTheBmpWidthPositionLoads) {
  const Bytes jpeg = ReadPicture("colour.jpg");
  ASSERT_GT(jpeg.size(), 55u);
  ASSERT_EQ(ReadLe16(&jpeg[18]), 0);
  新位图操作类 picture;
  EXPECT_TRUE(picture.LoadFromPictureBytes(jpeg));
  EXPECT_EQ(picture.GetWidth(), 37);
}

// A 24-bit BMP of the given header size words.
Bytes BmpOf(int32_t width, int32_t height) {
  新位图操作类 image;
  EXPECT_TRUE(image.CreateBlank(3, 2, 24));
  Bytes file = image.ToBmpFileBytes();
  WriteLe32(&file[18], static_cast<uint32_t>(width));
  WriteLe32(&file[22], static_cast<uint32_t>(height));
  return file;
}

TEST(PictureBytesTest, RefusalsKeepOrDropThePreviousImageAsTheyShould) {
  const Bytes png = ReadPicture("colour.png");
  struct Case {
    const char* what;
    Bytes bytes;
    bool keepsPrevious;
  } cases[] = {
      {"54 bytes", Bytes(png.begin(), png.begin() + 54), true},
      {"nothing", {}, true},
      {"BMP of width 0x10000", BmpOf(0x10000, 2), true},
      {"BMP of height 0", BmpOf(3, 0), true},
      // The header word is 0x20, so it is decoded: at its real width.
      {"BMP of width 0x10020", BmpOf(0x10020, 2), false},
      {"cut PNG", Bytes(png.begin(), png.begin() + png.size() / 2), false},
      {"cut JPEG",
       [] {
         Bytes jpeg = ReadPicture("colour.jpg");
         jpeg.resize(jpeg.size() / 2);
         return jpeg;
       }(),
       false},
      {"cut GIF",
       [] {
         Bytes gif = ReadPicture("colour.gif");
         gif.resize(gif.size() / 2);
         return gif;
       }(),
       false},
      {"60 bytes of text", Bytes(60, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    新位图操作类 image;
    Paint(image, 5, 4, 24);
    EXPECT_FALSE(image.LoadFromPictureBytes(c.bytes));
    EXPECT_EQ(image.GetWidth(), c.keepsPrevious ? 5 : 0);
    EXPECT_EQ(image.GetPixelDataSize(), c.keepsPrevious ? 4 * 16 : 0);
  }
}

TEST(PictureBytesTest, BmpLoadsAtItsHeadersDepthAndRoundTrips) {
  for (const int32_t bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    新位图操作类 source, loaded;
    Paint(source, 7, 5, 24);
    ASSERT_TRUE(source.ConvertDepth(bits));
    ASSERT_TRUE(loaded.LoadFromPictureBytes(source.ToBmpFileBytes()));
    EXPECT_EQ(loaded.GetBitsPerPixel(), bits);
    EXPECT_EQ(loaded.ToBmpFileBytes(), source.ToBmpFileBytes());
  }
}

TEST(CaptureDcTest, TakesTheRectangleOfAnotherObjectsDeviceContext) {
  新位图操作类 source, capture;
  Paint(source, 160, 90, 32);
  ASSERT_TRUE(capture.CaptureDc(source.GetMemoryDc(), {10, 20, 110, 70}, 32));
  EXPECT_EQ(capture.GetWidth(), 100);
  EXPECT_EQ(capture.GetHeight(), 50);
  for (const auto& [x, y] : {std::pair{0, 0}, {99, 0}, {0, 49}, {99, 49}, {31, 17}})
    EXPECT_EQ(capture.ReadPixel(x, y), source.ReadPixel(x + 10, y + 20)) << x << ", " << y;
  // At 8 bits the same colours as the source converted to 8 bits.
  ASSERT_TRUE(capture.CaptureDc(source.GetMemoryDc(), {0, 0, 160, 90}, 8));
  ASSERT_TRUE(source.ConvertDepth(8));
  EXPECT_EQ(capture.GetPixelBytes(), source.GetPixelBytes());
}

// The rectangle is cut from a surface of every depth, at columns that start
// inside a byte and across the surface's edge.
TEST(CaptureDcTest, CutsTheRectangleFromASurfaceOfEveryDepth) {
  for (const int32_t bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    新位图操作类 source, capture;
    Paint(source, 37, 11, 24);
    ASSERT_TRUE(source.ConvertDepth(bits));
    ASSERT_TRUE(capture.CaptureDc(source.GetMemoryDc(), {3, 2, 40, 9}, 32));
    ASSERT_EQ(capture.GetWidth(), 37);
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 37; ++x) {
        const uint32_t expected = x + 3 < 37 ? source.ReadPixel(x + 3, y + 2) : 0u;
        ASSERT_EQ(capture.ReadPixel(x, y), expected) << x << ", " << y;
      }
  }
}

TEST(CaptureDcTest, PartsOutsideTheSourceAreBlack) {
  新位图操作类 source, capture;
  Paint(source, 20, 10, 24);
  ASSERT_TRUE(capture.CaptureDc(source.GetMemoryDc(), {-5, -3, 15, 7}, 24));
  EXPECT_EQ(capture.ReadPixel(0, 0), 0u);
  EXPECT_EQ(capture.ReadPixel(4, 2), 0u);
  EXPECT_EQ(capture.ReadPixel(5, 3), source.ReadPixel(0, 0));
  EXPECT_EQ(capture.ReadPixel(19, 9), source.ReadPixel(14, 6));
}

TEST(CaptureDcTest, EmptyRectanglesAndUnacceptedDepthsLeaveTheObjectEmpty) {
  新位图操作类 source;
  Paint(source, 20, 10, 24);
  const struct {
    Rect rect;
    int32_t bits;
  } cases[] = {{{10, 0, 5, 10}, 24},
               {{0, 10, 20, 10}, 24},
               {{0, 0, 20, 10}, 7},
               {{0, 0, 20, 10}, 0},
               {{INT32_MIN, 0, INT32_MAX, 10}, 24}};
  for (const auto& c : cases) {
    新位图操作类 capture;
    Paint(capture, 3, 3, 24);
    EXPECT_FALSE(capture.CaptureDc(source.GetMemoryDc(), c.rect, c.bits));
    EXPECT_EQ(capture.GetWidth(), 0);
    EXPECT_EQ(capture.GetPackedDibAddress(), nullptr);
  }
}

// A bitmap given away by its owner, with the packed DIB that describes it.
struct GivenBitmap {
  BitmapHandle bitmap;
  Bytes packedDib;
};

GivenBitmap GiveAway(int32_t width, int32_t height, int32_t bits) {
  新位图操作类 model;
  Paint(model, width, height, 24);
  EXPECT_TRUE(model.ConvertDepth(bits));
  const Bytes file = model.ToBmpFileBytes();
  Bytes packed(file.begin() + 14, file.end());
  const platform::ScreenDc screen;
  auto surface = platform::Surface::Create(
      screen, {width, height, static_cast<uint16_t>(bits),
               std::span<const uint8_t>(packed.data() + 40, model.GetPaletteSize())});
  EXPECT_TRUE(surface);
  std::copy(packed.begin() + 40 + model.GetPaletteSize(), packed.end(), surface->pixels());
  return {platform::Surface::Detach(std::move(surface)), packed};
}

TEST(AttachTest, AdoptsTheBitmapWithItsBytes) {
  for (const int32_t bits : {8, 24, 32}) {
    SCOPED_TRACE(bits);
    GivenBitmap given = GiveAway(9, 4, bits);
    新位图操作类 image;
    EXPECT_TRUE(image.Attach(given.bitmap, {}, given.packedDib));
    EXPECT_EQ(image.GetBitmapHandle(), given.bitmap);
    EXPECT_EQ(image.GetWidth(), 9);
    EXPECT_EQ(image.GetBitsPerPixel(), bits);
    const Bytes file = image.ToBmpFileBytes();
    EXPECT_EQ(Bytes(file.begin() + 14, file.end()), given.packedDib);
    EXPECT_EQ(image.ReadPixel(3, 2), [&] {
      新位图操作类 model;
      Paint(model, 9, 4, 24);
      model.ConvertDepth(bits);
      return model.ReadPixel(3, 2);
    }());
    // The live image now belongs to the object: a write reaches its bytes.
    EXPECT_TRUE(image.WritePixel(0, 0, 0xFFFFFF));
    EXPECT_EQ(image.ReadPixel(0, 0), 0xFFFFFFu);
  }
}

TEST(AttachTest, RefusesBytesThatDoNotDescribeTheBitmap) {
  const auto changed = [](Bytes bytes, std::size_t at, uint32_t value) {
    WriteLe32(&bytes[at], value);
    return bytes;
  };
  GivenBitmap given = GiveAway(9, 4, 24);
  const Bytes& good = given.packedDib;
  Bytes shortBytes(good.begin(), good.end() - 1), longBytes = good;
  longBytes.push_back(0);
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {{"other width", changed(good, 4, 8)},
               {"other height", changed(good, 8, 5)},
               {"top-down", changed(good, 8, static_cast<uint32_t>(-4))},
               {"other depth",
                [&] {
                  Bytes bytes = good;
                  bytes[14] = 32;
                  return bytes;
                }()},
               {"compressed", changed(good, 16, 1)},
               {"a row short", shortBytes},
               {"a byte long", longBytes},
               {"header only", Bytes(good.begin(), good.begin() + 40)},
               {"nothing", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    新位图操作类 image;
    EXPECT_FALSE(image.Attach(given.bitmap, {}, c.bytes));
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_FALSE(image.GetBitmapHandle());
  }
  // Every refusal left the bitmap with its owner, who can still give it.
  新位图操作类 image;
  EXPECT_TRUE(image.Attach(given.bitmap, {}, good));
  EXPECT_FALSE(新位图操作类().Attach(BitmapHandle(), {}, good));
}

// Adopted pixels are not converted: an 8-bit bitmap on a colour table of
// its own would give values that mean other colours than everywhere else.
TEST(AttachTest, RefusesAnEightBitBitmapOfAnotherColourTable) {
  GivenBitmap given = GiveAway(9, 4, 8);
  Bytes foreign = given.packedDib;
  foreign[40 + 4 * 7] ^= 0x55;  // the blue of entry 7
  新位图操作类 image;
  ClearLastFailure();
  EXPECT_FALSE(image.Attach(given.bitmap, {}, foreign));
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_NE(LastFailure().reason.find("palette256"), std::string::npos) << LastFailure().ToString();
  EXPECT_TRUE(image.Attach(given.bitmap, {}, given.packedDib));
}

TEST(WindowOutputTest, TwentyFourBitCopyHasPaddedRowsOfTheSameColours) {
  新位图操作类 image;
  Paint(image, 43, 3, 32);
  ASSERT_TRUE(image.ConvertDepth(8));
  const Bytes file = image.ToBmpFileBytes();
  const ConstPixelRows rows{image.GetPixelDataAddress(),
                            image.GetRowStride(),
                            43,
                            3,
                            8,
                            std::span<const uint8_t>(image.GetPaletteAddress(), 1024)};
  const auto copy = Bgr24CopyOf(rows);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->stride(), 132u);
  ASSERT_EQ(copy->rows.size(), 132u * 3);
  // Row 0 of the copy is the bottom row; the colour is the table's.
  const uint8_t* bottomRight = copy->rows.data() + 42 * 3;
  const uint32_t colour = image.ReadPixel(42, 2);
  EXPECT_EQ(bottomRight[0] | bottomRight[1] << 8 | bottomRight[2] << 16,
            static_cast<int>((colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16));
  EXPECT_FALSE(Bgr24CopyOf({}));
}

TEST(WindowOutputTest, PatternTilesFromTheTopLeftCorner) {
  platform::Bgr24Image tile{2, 3, {}};
  tile.rows.assign(tile.stride() * 3, 0);
  // Top-down tile rows are stored bottom-up: top row's first blue byte.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 2; ++x)
      tile.rows[tile.stride() * static_cast<std::size_t>(2 - y) + x * 3] =
          static_cast<uint8_t>(10 * y + x);
  const auto fill = TiledBgr24(tile, 5, 7);
  ASSERT_TRUE(fill);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(fill->rows[fill->stride() * static_cast<std::size_t>(6 - y) + x * 3],
                10 * (y % 3) + x % 2)
          << x << ", " << y;
  EXPECT_FALSE(TiledBgr24(tile, 0, 7));
  EXPECT_FALSE(TiledBgr24({}, 5, 7));
}

TEST(WindowOutputTest, NothingIsDrawnWithoutAnImage) {
  新位图操作类 empty, image;
  Paint(image, 4, 4, 24);
  EXPECT_FALSE(empty.DrawToWindow({}));
  // A pattern source without an image makes no brush, and without the image
  // library running there is no shared source at all.
  EXPECT_FALSE(image.FillWindowWithPattern(empty, {}));
  EXPECT_FALSE(image.FillWindowWithPattern());
}

}  // namespace bitmap_pictures_test
}  // namespace yunfan

/*
 * Checks the recognition object's template, colour and byte searches, its conversions to 8-bit
 * pixel values, its captures and its text style. Small helpers paint BMP files in memory, so the
 * expected positions can be worked out from what was painted. Positions count from the picture's
 * top left, while the searches walk from the bottom row up and from left to right in a row. The
 * object keeps the last picture, template and colour between calls, so several tests are ordered
 * sequences: moving one call changes what the later ones return.
 */
#include "vision/recognition_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

#include "bitmap/bitmap_object.h"
#include "platform/grab.h"
#include "platform/window.h"
#include "tests/support/painted_bmp.h"
#include "vision/image_library.h"

namespace yunfan {
namespace recognition_object_test {

using Bytes = std::vector<uint8_t>;
using testing_support::PaintedBmp;
using Points = std::vector<ListPoint>;

// Colours as 0x00BBGGRR, each a distinct entry of the 256-colour table.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF,
                   kBlack = 0;

Bytes Flat(int32_t width, int32_t height, uint32_t colour) {
  return PaintedBmp(width, height, [colour](int32_t, int32_t) { return colour; });
}

// A template that occurs only where planted: a white frame around red.
uint32_t TemplatePixel(int32_t x, int32_t y, int32_t width, int32_t height) {
  // A template one or two pixels high or wide is all frame: the 7 x 1 one is solid white. It still
  // occurs only once, because the ground in PictureWith is black.
  const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
  return edge ? kWhite : kRed;
}

Bytes Template(int32_t width, int32_t height) {
  return PaintedBmp(width, height,
                    [=](int32_t x, int32_t y) { return TemplatePixel(x, y, width, height); });
}

// A black picture with the template planted at each top-left corner given.
Bytes PictureWith(int32_t width, int32_t height, int32_t tw, int32_t th,
                  std::vector<ListPoint> corners) {
  return PaintedBmp(width, height, [=](int32_t x, int32_t y) {
    // Where templates overlap, the corner listed first is the one painted.
    for (const ListPoint& c : corners)
      if (x >= c.x && y >= c.y && x < c.x + tw && y < c.y + th)
        return TemplatePixel(x - c.x, y - c.y, tw, th);
    return kBlack;
  });
}

// googletest builds a new fixture for each test, so recogniser_ starts with nothing cached. It is
// constructed before SetUp and destroyed after TearDown, outside the Start and Stop pair.
class RecognitionObjectTest : public testing::Test {
 protected:
  void SetUp() override { ImageLibrary::Start(); }
  void TearDown() override { ImageLibrary::Stop(); }
  识图3类 recogniser_;
};

// The centre is left + width / 2 and top + (height - 1) / 2 in whole numbers. 10 x 20 at (100, 50)
// gives 100 + 5 = 105 and 50 + 9 = 59; a height of 21 gives 50 + 10 = 60.
TEST_F(RecognitionObjectTest, TemplateCentresInPictures) {
  struct Case {
    int32_t tw, th;
    MatchPoint centre;
  } cases[] = {{10, 20, {105, 59}}, {11, 21, {105, 60}}, {4, 4, {102, 51}}, {7, 1, {103, 50}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tw << "x" << c.th);
    EXPECT_EQ(recogniser_.FindTemplateInImage(PictureWith(300, 200, c.tw, c.th, {{100, 50}}),
                                              Template(c.tw, c.th)),
              c.centre);
  }
}

TEST_F(RecognitionObjectTest, LowestThenLeftmostOccurrenceComesFirst) {
  const Bytes templ = Template(10, 20);
  EXPECT_EQ(
      recogniser_.FindTemplateInImage(PictureWith(300, 100, 10, 20, {{10, 5}, {200, 5}}), templ),
      (MatchPoint{15, 14}));
  // The template at y = 40 is listed second but comes first: (10 + 5, 40 + 9), then (200 + 5, 5 +
  // 9).
  const Bytes picture = PictureWith(300, 100, 10, 20, {{200, 5}, {10, 40}});
  EXPECT_EQ(recogniser_.FindTemplateInImage(picture, templ), (MatchPoint{15, 49}));

  Points matches;
  EXPECT_EQ(recogniser_.FindAllTemplatesInImage(matches, picture, templ), 2);
  EXPECT_EQ(matches, (Points{{15, 49}, {205, 14}}));
  // Empty arguments search the cached picture and template again, appending.
  EXPECT_EQ(recogniser_.FindAllTemplatesInImage(matches, {}, {}), 4);
  EXPECT_EQ(recogniser_.FindTemplateInImage({}, {}), (MatchPoint{15, 49}));
}

TEST_F(RecognitionObjectTest, EveryPlaceInsideTheImageAndNoneStraddlingRows) {
  Points matches{{7, 7}, {8, 8}, {9, 9}};
  // The result is the length of the whole list, not the number of new hits: 3 entries stay and 3 x
  // 3 = 9 places are added.
  EXPECT_EQ(recogniser_.FindAllTemplatesInImage(matches, Flat(4, 4, kGreen), Flat(2, 2, kGreen)),
            12);
  // The centre is one right of the template's left column, so x runs from 1 to 3. An 8-bit row of
  // 4 pixels has no padding, so a match running on into the next row's bytes would show up as x =
  // 4.
  const Points expected = {{7, 7}, {8, 8}, {9, 9}, {1, 2}, {2, 2}, {3, 2},
                           {1, 1}, {2, 1}, {3, 1}, {1, 0}, {2, 0}, {3, 0}};
  EXPECT_EQ(matches, expected);
}

TEST_F(RecognitionObjectTest, TemplateSearchFailuresAndCaches) {
  const Bytes picture = PictureWith(60, 40, 6, 5, {{20, 10}});
  const Bytes templ = Template(6, 5);
  const Bytes junk = {'B', 'M', 1, 2, 3};
  Points matches{{1, 1}};
  // This call fails for want of a picture, and the next one shows that its template was not kept.
  // That next call does keep its picture, although it finds nothing.
  EXPECT_FALSE(recogniser_.FindTemplateInImage({}, templ).found());    // nothing cached
  EXPECT_FALSE(recogniser_.FindTemplateInImage(picture, {}).found());  // no template cached
  EXPECT_TRUE(recogniser_.FindTemplateInImage({}, templ).found());     // picture was kept
  EXPECT_FALSE(recogniser_.FindTemplateInImage(junk, {}).found());     // bad picture empties it
  EXPECT_FALSE(recogniser_.FindTemplateInImage({}, {}).found());
  EXPECT_TRUE(recogniser_.FindTemplateInImage(picture, {}).found());  // template was kept
  EXPECT_FALSE(recogniser_.FindTemplateInImage({}, junk).found());
  // A picture that does not load returns 0 even though the list has an entry. A template wider
  // than the picture, 70 against 60, returns the list's length, 1. Neither changes the list.
  EXPECT_EQ(recogniser_.FindAllTemplatesInImage(matches, junk, templ), 0);
  EXPECT_EQ(recogniser_.FindAllTemplatesInImage(matches, picture, Template(70, 5)), 1);
  EXPECT_EQ(matches.size(), 1u);
}

TEST_F(RecognitionObjectTest, ColourSearchWalksPixelsBottomRowFirst) {
  const Bytes picture = PaintedBmp(3, 2, [](int32_t x, int32_t y) {
    if (y == 0) return x == 1 ? kGreen : kRed;
    return x == 1 ? kRed : kBlue;
  });
  // The rows are red green red over blue red blue, so from the bottom row up red comes at (1, 1),
  // (0, 0) and (2, 0). An omitted colour goes on after the last hit; the miss at the end resets
  // the walk, and the next call finds (1, 1) again.
  EXPECT_EQ(recogniser_.FindColourInImage(picture, kRed), (MatchPoint{1, 1}));
  EXPECT_EQ(recogniser_.FindColourInImage({}, std::nullopt), (MatchPoint{0, 0}));
  EXPECT_EQ(recogniser_.FindColourInImage({}, std::nullopt), (MatchPoint{2, 0}));
  EXPECT_EQ(recogniser_.FindColourInImage({}, std::nullopt), MatchPoint{});
  EXPECT_EQ(recogniser_.FindColourInImage({}, std::nullopt), (MatchPoint{1, 1}));
  // Passing a colour starts again from the first pixel, even over the kept picture. This hit is at
  // offset 0, so the next call looks from offset 1.
  EXPECT_EQ(recogniser_.FindColourInImage({}, kBlue), (MatchPoint{0, 1}));
  // A new picture without a colour goes on from the last hit's offset.
  EXPECT_EQ(recogniser_.FindColourInImage(Flat(3, 2, kBlue), std::nullopt), (MatchPoint{1, 1}));
}

TEST_F(RecognitionObjectTest, ColourSearchNeverReturnsPaddingAndHonoursTolerance) {
  // Rows are padded to four bytes, so a zero byte follows the three pixels, and zero is also
  // black's value. Reporting it would give a hit at x = 3, outside the picture.
  EXPECT_FALSE(recogniser_.FindColourInImage(Flat(3, 1, kWhite), kBlack).found());
  // Table entries 100, 102 and 103 are 808040, C08040 and E08040 (RGB).
  const uint32_t entry100 = 0x408080, entry102 = 0x4080C0, entry103 = 0x4080E0;
  ASSERT_EQ(recogniser_.ColourToPixelValue(entry102), 102);
  const Bytes picture =
      PaintedBmp(2, 1, [=](int32_t x, int32_t) { return x == 0 ? entry103 : entry102; });
  // Tolerance compares table indexes, not colour channels, and includes its limit: 103 is 3 away
  // from 100 and is passed over, 102 is 2 away and matches.
  EXPECT_EQ(recogniser_.FindColourInImage(picture, entry100, 2), (MatchPoint{1, 0}));
  EXPECT_FALSE(recogniser_.FindColourInImage(Flat(2, 1, entry103), entry100, 2).found());
  EXPECT_FALSE(recogniser_.FindColourInImage({}, std::nullopt).found());  // nothing after a miss
}

TEST_F(RecognitionObjectTest, ColourAndImageConversions) {
  struct Case {
    uint32_t colour;
    int32_t value;
  } cases[] = {{kRed, 249}, {kBlack, 0}, {kWhite, 255}, {0x000080, 1}, {0x800000, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(recogniser_.ColourToPixelValue(c.colour), c.value);
    EXPECT_EQ(recogniser_.ColourToPixelByte(c.colour), Bytes{static_cast<uint8_t>(c.value)});
  }
  const Bytes pixels = recogniser_.ImageToPixelBytes(Flat(5, 3, kRed));
  // Five pixels are padded with three zeros to eight bytes, so three rows give 24 bytes.
  EXPECT_EQ(pixels, (Bytes{249, 249, 249, 249, 249, 0,   0,   0,   249, 249, 249, 249,
                           249, 0,   0,   0,   249, 249, 249, 249, 249, 0,   0,   0}));
  EXPECT_TRUE(recogniser_.ImageToPixelBytes(Bytes{1, 2, 3}).empty());
}

// What the conversions gave when they went through a bitmap object: the
// colour written into a 32-bit pixel and the image converted to 8 bits.
int32_t PixelValueThroughBitmap(uint32_t colour) {
  新位图操作类 probe;
  probe.CreateBlank(1, 1, 32);
  probe.WritePixel(0, 0, colour);
  probe.ConvertDepth(8);
  const Bytes pixels = probe.GetPixelBytes();
  // -1 lies outside the 0 to 255 of a pixel value, so a failed conversion cannot pass for a
  // colour.
  return pixels.empty() ? -1 : pixels.front();
}

Bytes PixelBytesThroughBitmap(const Bytes& image) {
  新位图操作类 converter;
  // The results of loading and converting are ignored on purpose: a picture that does not load
  // shows as empty bytes.
  converter.LoadFromBmpBytes(image);
  converter.ConvertDepth(8);
  return converter.GetPixelBytes();
}

// Each thread converts every colour and picture again and again; the results
// must be those of one thread converting through its own bitmap object.
TEST_F(RecognitionObjectTest, ConversionsOnManyThreadsAtOnceGiveTheSingleThreadResults) {
  std::vector<uint32_t> colours;
  // The mask clears the top byte, which keeps each value a 0x00BBGGRR colour.
  for (uint32_t i = 0; i < 48; ++i) colours.push_back((i * 0x3B1D57u + 0x0F0E0Du) & 0xFFFFFFu);
  const std::vector<Bytes> pictures = {
      PaintedBmp(
          7, 3,
          [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 0x2A1B3C + y * 0x55); }),
      Flat(1, 1, kBlue),
      PaintedBmp(13, 5, [](int32_t x, int32_t y) { return (x + y) % 2 ? kWhite : kRed; }),
      Bytes{'B', 'M', 1, 2, 3}};
  std::vector<int32_t> expectedValues;
  for (uint32_t colour : colours) expectedValues.push_back(PixelValueThroughBitmap(colour));
  std::vector<Bytes> expectedBytes;
  for (const Bytes& picture : pictures) expectedBytes.push_back(PixelBytesThroughBitmap(picture));
  // The last picture must fail here, so that the threads go through the failing path too.
  ASSERT_TRUE(expectedBytes.back().empty());

  constexpr int kThreads = 4, kRounds = 30;
  // Each thread counts in its own element, so no lock is needed; the counts are read after the
  // joins.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // With an object per thread, only state shared between objects could mix up the results.
      const 识图3类 recogniser;
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < colours.size(); ++i) {
          if (recogniser.ColourToPixelValue(colours[i]) != expectedValues[i]) ++mismatches[t];
          if (recogniser.ColourToPixelByte(colours[i]) !=
              Bytes{static_cast<uint8_t>(expectedValues[i])})
            ++mismatches[t];
        }
        for (std::size_t i = 0; i < pictures.size(); ++i)
          if (recogniser.ImageToPixelBytes(pictures[i]) != expectedBytes[i]) ++mismatches[t];
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

// Region corners and default sizes at the ends of the 32-bit range: nothing
// or black, never an overflowing sum.
TEST_F(RecognitionObjectTest, CapturesAtExtremeCoordinatesAreEmptyOrBlack) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  for (const WindowHandle window : {WindowHandle(), platform::DesktopWindow()}) {
    SCOPED_TRACE(testing::Message() << "window " << window);
    for (const int32_t corner : {kMin, kMax}) {
      EXPECT_TRUE(recogniser_.CapturePixelBytes(window, corner, corner).empty());
      EXPECT_TRUE(recogniser_.CapturePixelBytes(window, corner, 0, 0, 3).empty());
      // Rows of 4 pixels need no padding, so a black 4 x 3 capture is 12 zero bytes.
      const Bytes offScreen = recogniser_.CapturePixelBytes(window, corner, corner, 4, 3);
      EXPECT_TRUE(offScreen.empty() || offScreen == Bytes(12, 0));
      const uint32_t colour = recogniser_.GetPixelColour(window, corner, corner);
      EXPECT_TRUE(colour == kBlack || colour == 0xFFFFFFFF) << std::hex << colour;
    }
  }
}

// A window whose client area is gone gives nothing, as the searches find
// nothing there, rather than the screen from its corner.
TEST_F(RecognitionObjectTest, CapturePixelBytesOfADeadWindowIsEmpty) {
  constexpr WindowHandle kDeadWindow{0x7FFFFFF0};
  ASSERT_FALSE(platform::ClientRect(kDeadWindow)) << "the handle names a live window";
  if (platform::CurrentDisplayMode().width == 0) GTEST_SKIP() << "no display to capture from";
  // The same region gives bytes with a default handle, so the empty results below come from the
  // dead window and not from captures failing altogether.
  ASSERT_FALSE(recogniser_.CapturePixelBytes(WindowHandle(), 0, 0, 5, 3).empty());
  EXPECT_TRUE(recogniser_.CapturePixelBytes(kDeadWindow, 0, 0, 5, 3).empty());
  EXPECT_TRUE(recogniser_.CapturePixelBytes(kDeadWindow).empty());
  // The set top byte keeps this value apart from any 0x00BBGGRR colour, white included.
  EXPECT_EQ(recogniser_.GetPixelColour(kDeadWindow, 0, 0), 0xFFFFFFFFu);
}

TEST_F(RecognitionObjectTest, ByteOperations) {
  const Bytes bytes{10, 20, 30};
  // Positions count from 1: 20 is within 1 of 21 and is the second byte.
  EXPECT_EQ(recogniser_.FindByteNear(bytes, 21, 1), 2);
  EXPECT_EQ(recogniser_.FindByteNear(bytes, 21, 1, 3), -1);
  // Here tolerance comes before the wildcard: 200 stands for any byte and matches the 5.
  // BytesMatch takes them the other way round, wildcard and then tolerance, so 7 there just covers
  // the gap between 2 and 9.
  EXPECT_EQ(recogniser_.FindBytesNear(Bytes{1, 7, 5, 9}, Bytes{7, 200, 9}, 0, 200), 2);
  EXPECT_EQ(recogniser_.FindBytesNear(Bytes{1, 7, 5, 9}, Bytes{}, 0), -1);
  // An omitted wildcard counts as 0, like every omitted parameter: byte 0 of
  // the needle then matches anything; -1 asks for no wildcard.
  EXPECT_EQ(recogniser_.FindBytesNear(Bytes{1, 7, 5, 9}, Bytes{0, 5, 9}), 2);
  EXPECT_EQ(recogniser_.FindBytesNear(Bytes{1, 7, 5, 9}, Bytes{0, 5, 9}, 0, -1), -1);
  EXPECT_TRUE(recogniser_.BytesMatch(Bytes{1, 2, 3}, Bytes{1, 9, 3}, -1, 7));
  EXPECT_FALSE(recogniser_.BytesMatch(Bytes{1, 2, 3}, Bytes{1, 9, 3}, -1, 6));
}

TEST_F(RecognitionObjectTest, CopiesAreIndependent) {
  recogniser_.SetTextStyle("原来", kRed, 12, true, false, true, false, "黑体");
  识图3类 copy = recogniser_;
  EXPECT_EQ(copy.ColourToPixelValue(kRed), 249);
  EXPECT_EQ(copy.Style(), recogniser_.Style());

  copy.SetTextStyle("copy", kBlue);
  // Bold is stored as a weight, 700 when set and 400 when not. The copy's omitted arguments give
  // size 9 and 宋体.
  EXPECT_EQ(recogniser_.Style(), (TextStyle{"原来", kRed, 12, 700, false, true, false, "黑体"}));
  EXPECT_EQ(copy.Style(), (TextStyle{"copy", kBlue, 9, 400, false, false, false, "宋体"}));

  // Assign first, then change the source: the copy must keep the old text.
  copy = recogniser_;
  recogniser_.SetTextStyleFromFont("", kBlack);
  EXPECT_EQ(copy.Style().text, "原来");
}

}  // namespace
}  // namespace yunfan

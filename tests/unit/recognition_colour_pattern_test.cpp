// The recognition object's colour pattern operations: building from
// pictures, the flags they read and the pictures and patterns they keep.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "bitmap/bitmap_object.h"
#include "bitmap/nearest_colour.h"
#include "bitmap/palette.h"
#include "tests/support/painted_bmp.h"
#include "vision/image_library.h"
#include "vision/recognition_object.h"

namespace yunfan {
namespace recognition_colour_pattern_test {

using Bytes = std::vector<uint8_t>;
using testing_support::PaintedBmp;
using Points = std::vector<ListPoint>;
using Pattern = std::vector<PatternPoint>;

constexpr uint32_t kBlack = 0, kWhite = 0xFFFFFF, kRed = 0x0000FF;

// The colour (0xBBGGRR) of an entry of the 256-colour table.
uint32_t ColourOfValue(uint8_t value) {
  const auto& table = Palette256();
  return table[value * 4u] << 16 | table[value * 4u + 1] << 8 | table[value * 4u + 2];
}

// A picture of 8-bit values, rows from the top.
Bytes PictureOfValues(std::vector<std::vector<uint8_t>> rows) {
  return PaintedBmp(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()),
                    [&](int32_t x, int32_t y) { return ColourOfValue(rows[y][x]); });
}

// A button-like mark, 5 x 4: a red cross on white with black corners.
uint32_t MarkPixel(int32_t x, int32_t y) {
  if ((x == 0 || x == 4) && (y == 0 || y == 3)) return kBlack;
  return x == 2 || y == 1 ? kRed : kWhite;
}

// A grey picture with the mark's top-left corner at each point given.
Bytes SceneWithMarks(int32_t width, int32_t height, std::vector<ListPoint> corners,
                     uint32_t ground = 0x808080) {
  return PaintedBmp(width, height, [=](int32_t x, int32_t y) {
    for (const ListPoint& c : corners)
      if (x >= c.x && y >= c.y && x < c.x + 5 && y < c.y + 4) return MarkPixel(x - c.x, y - c.y);
    return ground;
  });
}

const Bytes& Mark() {
  static const Bytes mark = PaintedBmp(5, 4, MarkPixel);
  return mark;
}

class RecognitionColourPatternTest : public testing::Test {
 protected:
  void SetUp() override {
    ImageLibrary::Start();
    for (const uint8_t value : {uint8_t{5}, uint8_t{7}, uint8_t{9}})
      ASSERT_EQ(NearestPalette256Index(ColourRef(ColourOfValue(value))), value);
  }
  void TearDown() override { ImageLibrary::Stop(); }
  识图3类 recogniser_;
};

TEST_F(RecognitionColourPatternTest, BuildsTheAnchorAndPointsFromTheBottomRowUp) {
  const Bytes picture = PictureOfValues({{5, 9, 9}, {7, 9, 5}});
  Pattern pattern = {{1, 1, 1}};  // replaced
  int32_t background = static_cast<int32_t>(ColourOfValue(9));
  EXPECT_EQ(recogniser_.BuildColourPattern(picture, background, pattern), 7);
  EXPECT_EQ(background, 9) << "the caller's colour becomes its 8-bit value";
  EXPECT_EQ(pattern, (Pattern{{2, 0, 5}, {0, 1, 5}}));

  int32_t none = -1;
  EXPECT_EQ(recogniser_.BuildColourPattern(picture, none, pattern), 7);
  EXPECT_EQ(none, -1);
  EXPECT_EQ(pattern, (Pattern{{1, 0, 9}, {2, 0, 5}, {0, 1, 5}, {1, 1, 9}, {2, 1, 9}}));
}

TEST_F(RecognitionColourPatternTest, PicturesThatGiveNoPattern) {
  struct Case {
    const char* what;
    Bytes picture;
    int32_t background;
  };
  // The caller's colour becomes a value only once the picture has loaded.
  const int32_t red = static_cast<int32_t>(kRed);
  const Case cases[] = {
      {"background everywhere", PictureOfValues({{9, 9}, {9, 9}}),
       static_cast<int32_t>(ColourOfValue(9))},
      {"not a picture", Bytes{'B', 'M', 1, 2, 3}, red},
      {"no bytes", Bytes{}, red},
      {"wider than a pattern may be", PaintedBmp(kMaxColourPatternSide + 1, 1, MarkPixel), red},
      {"higher than a pattern may be", PaintedBmp(1, kMaxColourPatternSide + 1, MarkPixel), red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pattern pattern = {{1, 1, 1}};
    int32_t background = c.background;
    EXPECT_EQ(recogniser_.BuildColourPattern(c.picture, background, pattern), -1);
    EXPECT_TRUE(pattern.empty());
    if (c.background == red) {
      EXPECT_EQ(background, red) << "a picture that failed changed it";
    }
  }
  // The largest picture allowed still builds.
  Pattern pattern;
  int32_t none = -1;
  EXPECT_NE(recogniser_.BuildColourPattern(PaintedBmp(kMaxColourPatternSide, 2, MarkPixel), none,
                                           pattern),
            -1);
}

TEST_F(RecognitionColourPatternTest, ABackgroundOfZeroIsBlackAndAnOmittedOneIsNone) {
  // The mark on white: its black corners are part of it unless black is the
  // background, and then any ground shows through them.
  const Bytes onWhite = SceneWithMarks(20, 10, {{6, 3}}, kWhite);
  // The anchor is the bottom row's first pixel that is not background.
  EXPECT_EQ(recogniser_.FindColourPatternInImage(onWhite, Mark(), kBlack), (MatchPoint{7, 6}));
  EXPECT_EQ(recogniser_.FindColourPatternInImage(onWhite, Mark()), (MatchPoint{6, 6}));
  EXPECT_EQ(recogniser_.FindColourPatternInImage(onWhite, Mark(), std::nullopt),
            (MatchPoint{6, 6}));
  // -1 supplied means no background too, not white.
  EXPECT_EQ(recogniser_.FindColourPatternInImage(onWhite, Mark(), 0xFFFFFFFFu), (MatchPoint{6, 6}));

  Bytes whiteCorners = SceneWithMarks(20, 10, {}, kWhite);
  const Bytes blackCornersGone = PaintedBmp(20, 10, [](int32_t x, int32_t y) {
    const bool inMark = x >= 6 && y >= 3 && x < 11 && y < 7;
    const uint32_t pixel = inMark ? MarkPixel(x - 6, y - 3) : kWhite;
    return pixel == kBlack ? kWhite : pixel;
  });
  EXPECT_EQ(recogniser_.FindColourPatternInImage(blackCornersGone, Mark(), kBlack),
            (MatchPoint{7, 6}));
  EXPECT_EQ(recogniser_.FindColourPatternInImage(blackCornersGone, Mark()), MatchPoint{});
}

TEST_F(RecognitionColourPatternTest, ImagePositionsAreThePicturesOwnAndTheCachesServeRepeats) {
  const Bytes scene = SceneWithMarks(60, 80, {{30, 57}, {10, 20}});
  // Anchor: the mark's bottom-left pixel, (30, 60) in the picture.
  const MatchPoint first = recogniser_.FindColourPatternInImage(scene, Mark());
  EXPECT_EQ(first, (MatchPoint{30, 60}));
  // Neither picture nor pattern passed: the same search again.
  EXPECT_EQ(recogniser_.FindColourPatternInImage({}, std::nullopt), first);
  // A new pattern over the kept picture; a new picture for the kept pattern.
  EXPECT_EQ(recogniser_.FindColourPatternInImage(
                {}, PaintedBmp(2, 2, [](int32_t, int32_t) { return kRed; })),
            MatchPoint{});
  EXPECT_EQ(recogniser_.FindColourPatternInImage(SceneWithMarks(40, 40, {{1, 2}}), std::nullopt),
            MatchPoint{});
  EXPECT_EQ(recogniser_.FindColourPatternInImage({}, Mark()), (MatchPoint{1, 5}));

  Points matches = {{-7, -7}};
  EXPECT_EQ(recogniser_.FindAllColourPatternsInImage(matches, scene, Mark()), 2);
  EXPECT_EQ(matches, (Points{{30, 60}, {10, 23}}));
  EXPECT_EQ(recogniser_.FindAllColourPatternsInImage(matches, {}, std::nullopt), 2);
  EXPECT_EQ(matches, (Points{{30, 60}, {10, 23}}));
  // Each operation keeps its own picture and pattern.
  EXPECT_EQ(recogniser_.FindColourPatternInImage({}, std::nullopt), (MatchPoint{1, 5}));
}

TEST_F(RecognitionColourPatternTest, FailuresEmptyTheCachesTheyReplace) {
  const Bytes scene = SceneWithMarks(30, 20, {{4, 4}});
  const Bytes broken = {'B', 'M', 0, 0};
  ASSERT_EQ(recogniser_.FindColourPatternInImage(scene, Mark()), (MatchPoint{4, 7}));
  // A picture that does not load empties the kept picture; the pattern stays.
  EXPECT_EQ(recogniser_.FindColourPatternInImage(broken, std::nullopt), MatchPoint{});
  EXPECT_EQ(recogniser_.FindColourPatternInImage({}, std::nullopt), MatchPoint{});
  EXPECT_EQ(recogniser_.FindColourPatternInImage(scene, std::nullopt), (MatchPoint{4, 7}));
  // A pattern picture that does not load leaves nothing to find until a
  // good one comes.
  EXPECT_EQ(recogniser_.FindColourPatternInImage({}, broken), MatchPoint{});
  EXPECT_EQ(recogniser_.FindColourPatternInImage({}, std::nullopt), MatchPoint{});
  EXPECT_EQ(recogniser_.FindColourPatternInImage({}, Mark()), (MatchPoint{4, 7}));

  // Nothing ever loaded: nothing found, and a failed call leaves the list.
  Points matches = {{-7, -7}};
  EXPECT_EQ(recogniser_.FindAllColourPatternsInImage(matches, {}, Mark()), 0);
  EXPECT_EQ(recogniser_.FindAllColourPatternsInImage(matches, broken, Mark()), 0);
  EXPECT_EQ(recogniser_.FindAllColourPatternsInImage(matches, scene, broken), 0);
  EXPECT_EQ(matches, (Points{{-7, -7}}));
  // A search that runs replaces the list, found or not.
  EXPECT_EQ(recogniser_.FindAllColourPatternsInImage(
                matches, scene, PaintedBmp(2, 2, [](int32_t, int32_t) { return kRed; })),
            0);
  EXPECT_TRUE(matches.empty());
}

TEST_F(RecognitionColourPatternTest, PercentComesBeforeTolerance) {
  // The mark with its top row gone grey: the last 5 of its 19 points differ.
  for (const uint32_t colour : {kBlack, kWhite, kRed})
    ASSERT_GT(
        std::abs(recogniser_.ColourToPixelValue(colour) - recogniser_.ColourToPixelValue(0x808080)),
        70);
  const Bytes scene = PaintedBmp(12, 8, [](int32_t x, int32_t y) {
    const bool inMark = x >= 3 && y >= 2 && x < 8 && y < 6;
    return inMark && y > 2 ? MarkPixel(x - 3, y - 2) : 0x808080u;
  });
  // Percent 70 and tolerance 0 accept it; percent 0 with tolerance 70 does
  // not: grey is far from the mark's values.
  EXPECT_EQ(recogniser_.FindColourPatternInImage(scene, Mark(), std::nullopt, 70, 0),
            (MatchPoint{3, 5}));
  EXPECT_EQ(recogniser_.FindColourPatternInImage(scene, Mark(), std::nullopt, 0, 70), MatchPoint{});
  Points matches;
  EXPECT_EQ(recogniser_.FindAllColourPatternsInImage(matches, scene, Mark(), std::nullopt, 70, 0),
            1);
  EXPECT_EQ(recogniser_.FindAllColourPatternsInImage(matches, scene, Mark(), std::nullopt, 0, 70),
            0);
}

TEST_F(RecognitionColourPatternTest, DirectSearchesTakePixelBytesAndFillTheList) {
  const Bytes scene = SceneWithMarks(21, 9, {{2, 1}, {12, 4}});
  const Bytes pixels = recogniser_.ImageToPixelBytes(scene);
  Pattern pattern;
  int32_t none = -1;
  const int32_t anchor = recogniser_.BuildColourPattern(Mark(), none, pattern);
  ASSERT_NE(anchor, -1);
  EXPECT_EQ(recogniser_.SearchColourPattern(pixels, 21, 9, pattern, anchor, 0, 0),
            (MatchPoint{12, 7}));
  Points matches = {{-7, -7}};
  EXPECT_EQ(recogniser_.SearchAllColourPatterns(matches, pixels, 21, 9, pattern, anchor, 0, 0), 2);
  EXPECT_EQ(matches, (Points{{12, 7}, {2, 4}}));
  // A buffer shorter than its stated size is found nowhere.
  const std::span<const uint8_t> shorter(pixels.data(), pixels.size() - 1);
  EXPECT_EQ(recogniser_.SearchColourPattern(shorter, 21, 9, pattern, anchor, 0, 0), MatchPoint{});
  EXPECT_EQ(recogniser_.SearchAllColourPatterns(matches, shorter, 21, 9, pattern, anchor, 0, 0), 0);
  EXPECT_TRUE(matches.empty());
}

}  // namespace
}  // namespace yunfan

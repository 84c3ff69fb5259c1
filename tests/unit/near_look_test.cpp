#include "bot/near_look.h"

#include <gtest/gtest.h>

#include "bot/near_options.h"
#include "vision/near_search.h"
#include "vision/template_search.h"

namespace yunfan {
namespace near_look_test {

BgraImage Filled(int32_t width, int32_t height, uint8_t grey) {
  BgraImage image{width, height, {}};
  image.pixels.assign(image.stride() * static_cast<std::size_t>(height), grey);
  return image;
}

void SetPixel(BgraImage& image, int32_t x, int32_t y, uint8_t grey) {
  for (int32_t c = 0; c < 3; ++c) image.row(y)[4 * x + c] = grey;
}

// A picture of 12 x 8 with a pattern no shift of it matches.
BgraImage Pattern(uint8_t seed) {
  BgraImage image = Filled(12, 8, 0);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 12; ++x)
      SetPixel(image, x, y, static_cast<uint8_t>((x * 37 + y * 91 + seed * 53) % 256));
  return image;
}

void Place(BgraImage& image, const BgraImage& picture, Point at) {
  for (int32_t y = 0; y < picture.height; ++y)
    std::copy_n(picture.row(y), picture.stride(), image.row(at.y + y) + 4 * at.x);
}

// `count` pixels of the picture shown far from their colour.
BgraImage Spoiled(BgraImage picture, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = (i * 5) % picture.width, y = (i * 3) % picture.height;
    SetPixel(picture, x, y, static_cast<uint8_t>(picture.row(y)[4 * x] ^ 0x80));
  }
  return picture;
}

NearPlay Play(int32_t tolerance, double share, std::vector<int32_t> scales = {100},
              bool autoScale = false) {
  NearPlay play;
  play.tolerance = tolerance;
  play.sharePercent = share;
  play.scales = std::move(scales);
  play.autoScale = autoScale;
  return play;
}

std::vector<PassFind> Missing(const std::vector<BgraImage>& pictures) {
  std::vector<PassFind> finds(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    finds[i].width = pictures[i].width;
    finds[i].height = pictures[i].height;
  }
  return finds;
}

TEST(NearOptionsTest, ScaleChoiceIsAutoOrAListInRange) {
  std::string why;
  const auto automatic = ParseScaleChoice("auto", why);
  ASSERT_TRUE(automatic);
  EXPECT_TRUE(automatic->autoScale);
  const auto list = ParseScaleChoice("150,125", why);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->scales, (std::vector<int32_t>{150, 125}));
  struct Refused {
    const char* text;
    const char* why;
  } refused[] = {
      {"", "not \"\""},         {"99", "out of range"}, {"201", "out of range"},
      {"125,", "not \"\""},     {"12x", "not \"12x\""}, {"125,125", "given twice"},
      {"Auto", "not \"Auto\""},
  };
  for (const Refused& r : refused) {
    why.clear();
    EXPECT_FALSE(ParseScaleChoice(r.text, why)) << r.text;
    EXPECT_NE(why.find(r.why), std::string::npos) << r.text << ": " << why;
  }
}

// auto: the kept scale first, then 100, then the system's stretch when it
// is one of auto's, then the rest; a list as given whatever was kept.
TEST(NearOptionsTest, ScalesToTryPutTheKeptAndTheStretchFirst) {
  const NearPlay automatic = Play(32, 3, {100, 125, 150, 175, 200}, true);
  EXPECT_EQ(ScalesToTry(automatic, std::nullopt, std::nullopt),
            (std::vector<int32_t>{100, 125, 150, 175, 200}));
  EXPECT_EQ(ScalesToTry(automatic, std::nullopt, 175),
            (std::vector<int32_t>{100, 175, 125, 150, 200}));
  EXPECT_EQ(ScalesToTry(automatic, 150, 175), (std::vector<int32_t>{150, 100, 175, 125, 200}));
  EXPECT_EQ(ScalesToTry(automatic, std::nullopt, 110),
            (std::vector<int32_t>{100, 125, 150, 175, 200}))
      << "a stretch the pictures were not measured apart at is not tried";
  EXPECT_EQ(ScalesToTry(Play(32, 3, {150, 125}), 125, 125), (std::vector<int32_t>{150, 125}));
}

// Two pictures near at one place: the nearer keeps it, whichever comes
// first, and the other is not found; the exact finds are left as they are.
TEST(NearLookTest, OfTwoPicturesNearAtOnePlaceTheNearerWins) {
  const BgraImage shown = Pattern(1);
  // Both are the shown picture but for some pixels: a for 2, b for 5.
  const BgraImage a = Spoiled(shown, 2), b = Spoiled(Pattern(1), 5);
  BgraImage image = Filled(60, 40, 0);
  Place(image, shown, {20, 10});
  const Point centre = TemplateCentre({20, 10}, 12, 8);
  for (const bool nearerFirst : {true, false}) {
    SCOPED_TRACE(nearerFirst);
    std::vector<BgraImage> pictures =
        nearerFirst ? std::vector<BgraImage>{a, b} : std::vector<BgraImage>{b, a};
    const std::size_t nearer = nearerFirst ? 0 : 1;
    NearLook look(pictures, Play(10, 6));
    std::vector<PassFind> finds = Missing(pictures);
    const std::size_t which[] = {0, 1};
    look.Look(image.view(), which, finds);
    EXPECT_TRUE(finds[nearer].isNear);
    EXPECT_EQ(finds[nearer].at, (MatchPoint{centre.x, centre.y}));
    EXPECT_EQ(finds[nearer].unlike, 2);
    EXPECT_FALSE(finds[1 - nearer].at.found());
    // Each alone is found there.
    std::vector<PassFind> alone = Missing(pictures);
    const std::size_t other[] = {1 - nearer};
    std::span<PassFind> one(&alone[1 - nearer], 1);
    look.Look(image.view(), other, one);
    EXPECT_TRUE(one[0].isNear);
  }
}

TEST(NearLookTest, ANearFindOverlappingAnExactOneIsNotFound) {
  const BgraImage shown = Pattern(2);
  BgraImage image = Filled(60, 40, 0);
  Place(image, shown, {20, 10});
  const Point centre = TemplateCentre({20, 10}, 12, 8);
  const std::vector<BgraImage> pictures = {shown, Spoiled(shown, 3)};
  NearLook look(pictures, Play(10, 6));
  std::vector<PassFind> finds = Missing(pictures);
  finds[0].at = {centre.x, centre.y};  // as the exact search found it
  const std::size_t which[] = {0, 1};
  look.Look(image.view(), which, finds);
  EXPECT_FALSE(finds[0].isNear);
  EXPECT_EQ(finds[0].at, (MatchPoint{centre.x, centre.y}));
  EXPECT_FALSE(finds[1].at.found());
}

// KeepNearestOfOverlapping alone: places apart are all kept; a tie goes to
// the earlier picture; the share decides, not the count.
TEST(NearLookTest, OverlapRuleComparesSharesOfEachPicturesPixels) {
  const auto nearFind = [](int32_t x, int32_t y, int64_t unlike, int32_t side) {
    return PassFind{{x, y}, true, unlike, 100, side, side};
  };
  struct Case {
    const char* what;
    std::vector<PassFind> finds;
    std::vector<bool> kept;
  } cases[] = {
      {"apart", {nearFind(10, 10, 5, 10), nearFind(30, 10, 1, 10)}, {true, true}},
      {"touching edges do not overlap",
       {nearFind(10, 10, 5, 10), nearFind(20, 10, 1, 10)},
       {true, true}},
      {"overlapping: fewer unlike wins",
       {nearFind(10, 10, 5, 10), nearFind(15, 12, 1, 10)},
       {false, true}},
      {"a tie: the earlier", {nearFind(10, 10, 3, 10), nearFind(12, 10, 3, 10)}, {true, false}},
      {"a share, not a count: 8 of 400 beats 3 of 100",
       {nearFind(20, 20, 8, 20), nearFind(22, 22, 3, 10)},
       {true, false}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeepNearestOfOverlapping(c.finds);
    for (std::size_t i = 0; i < c.kept.size(); ++i)
      EXPECT_EQ(c.finds[i].at.found(), c.kept[i]) << i;
  }
}

// A table the system stretched to 150 %: found near at that scale only, its
// centre that of the stretched picture within a pixel; auto keeps the scale
// and tries it first after.
TEST(NearLookTest, AutoFindsAStretchedPictureAndKeepsItsScale) {
  const BgraImage picture = Pattern(3);
  BgraImage window = Filled(54, 40, 0);
  Place(window, picture, {21, 13});
  const BgraImage image = ScalePictureBilinear(window.view(), 150);
  const BgraImage stretched = ScalePictureBilinear(picture.view(), 150);
  const std::vector<BgraImage> pictures = {picture};
  const std::size_t which[] = {0};

  NearLook fixed(pictures, Play(16, 3));
  std::vector<PassFind> finds = Missing(pictures);
  fixed.Look(image.view(), which, finds);
  EXPECT_FALSE(finds[0].at.found()) << "not at 100 %";

  NearLook automatic(pictures, Play(16, 3, {100, 125, 150, 175, 200}, true));
  finds = Missing(pictures);
  automatic.Look(image.view(), which, finds);
  ASSERT_TRUE(finds[0].isNear);
  EXPECT_EQ(finds[0].scalePercent, 150);
  EXPECT_GE(finds[0].width, stretched.width - 4) << "a ring of mixed pixels is left out";
  // The picture's pixels lie at (31.5, 19.5) and on.
  const Point centre = TemplateCentre({32, 20}, stretched.width, stretched.height);
  EXPECT_NEAR(finds[0].at.x, centre.x, 1);
  EXPECT_NEAR(finds[0].at.y, centre.y, 1);
  EXPECT_EQ(automatic.KeptScale(), 150);
}

}  // namespace near_look_test
}  // namespace yunfan

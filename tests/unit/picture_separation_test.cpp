#include "bot/picture_separation.h"

#include <gtest/gtest.h>

#include "bitmap/bmp_decoder.h"
#include "bot/button_pictures.h"
#include "bot/near_options.h"
#include "vision/near_search.h"

namespace yunfan {
namespace picture_separation_test {

BgraImage Filled(int32_t width, int32_t height, uint8_t grey) {
  BgraImage image{width, height, {}};
  image.pixels.assign(image.stride() * static_cast<std::size_t>(height), grey);
  return image;
}

void Paint(BgraImage& image, int32_t left, int32_t top, int32_t width, int32_t height,
           uint8_t grey) {
  for (int32_t y = top; y < top + height; ++y)
    for (int32_t x = left; x < left + width; ++x)
      for (int32_t c = 0; c < 3; ++c) image.row(y)[4 * x + c] = grey;
}

// Each column a grey of its own, 25 apart, so that under a tolerance of 10
// no shift of the picture lies on itself.
BgraImage Striped(int32_t width, int32_t height) {
  BgraImage image = Filled(width, height, 0);
  for (int32_t x = 0; x < width; ++x) Paint(image, x, 0, 1, height, static_cast<uint8_t>(x * 25));
  return image;
}

// Blue grows 25 a column and green 25 a row, so that under a tolerance of
// 10 no shift of the picture, in any direction, lies on itself.
BgraImage Grid(int32_t width, int32_t height) {
  BgraImage image = Filled(width, height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      image.row(y)[4 * x] = static_cast<uint8_t>(x * 25);
      image.row(y)[4 * x + 1] = static_cast<uint8_t>(y * 25);
    }
  return image;
}

std::vector<SeparatedPicture> Named(std::span<const BgraImage> images) {
  std::vector<SeparatedPicture> named;
  for (std::size_t i = 0; i < images.size(); ++i)
    named.push_back({"P" + std::to_string(i), images[i].view()});
  return named;
}

// A pixel is unlike only when a channel differs by more than twice the
// tolerance: an image pixel half-way between the two is near both.
TEST(PictureSeparationTest, PixelsCountWhenApartByMoreThanTwiceTheTolerance) {
  const BgraImage a = Filled(1, 1, 50), b = Filled(1, 1, 250);
  struct Case {
    int32_t tolerance;
    int64_t distance;
  } cases[] = {{0, 1}, {99, 1}, {100, 0}, {128, 0}, {255, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(LeastUnlikeOverlap(a.view(), b.view(), c.tolerance), c.distance) << c.tolerance;
  EXPECT_EQ(LeastUnlikeOverlap(a.view(), a.view(), 0), 0);
}

// The least over the placements where one centre lies on the other: a
// picture that is the other shifted is close at the shift, and only there;
// edges over each other with the centres off do not count.
TEST(PictureSeparationTest, LeastOverPlacementsWithACentreOnTheOther) {
  const BgraImage wide = Striped(10, 4);
  // b is wide's columns 3..9 on a 7-wide picture: at dx 3 they agree.
  BgraImage shifted = Filled(7, 4, 0);
  for (int32_t x = 0; x < 7; ++x) Paint(shifted, x, 0, 1, 4, static_cast<uint8_t>((x + 3) * 25));
  EXPECT_EQ(LeastUnlikeOverlap(wide.view(), shifted.view(), 5), 0);
  EXPECT_EQ(LeastUnlikeOverlap(shifted.view(), wide.view(), 5), 0);

  // b's first two columns are a's last two; everything else is far apart.
  const BgraImage a = Striped(10, 4);
  BgraImage edge = Filled(10, 4, 255);
  Paint(edge, 0, 0, 1, 4, 200);
  Paint(edge, 1, 0, 1, 4, 225);
  // With b at dx 8 the two agree over their overlap, but neither centre
  // lies on the other.
  EXPECT_GT(LeastUnlikeOverlap(a.view(), edge.view(), 5), 0);
}

TEST(PictureSeparationTest, CountingStopsAtTheBound) {
  const BgraImage a = Filled(20, 20, 0), b = Filled(20, 20, 200);
  // The least overlap with a centre on the other is a quarter of each.
  EXPECT_EQ(LeastUnlikeOverlap(a.view(), b.view(), 10), 100);
  EXPECT_EQ(LeastUnlikeOverlap(a.view(), b.view(), 10, 37), 37);
}

// The safe share is the largest at which the two pictures' allowed unlike
// pixels added stay under their distance; one more hundredth is not safe.
TEST(PictureSeparationTest, ClosestPairAndTheLargestSafeShare) {
  const BgraImage far = Filled(10, 10, 255);
  const BgraImage one = Grid(10, 10);
  BgraImage two = one;
  Paint(two, 3, 3, 4, 2, 250);  // 8 pixels apart from `one`
  const BgraImage images[] = {far, one, two};
  const auto named = Named(images);
  const int32_t scales[] = {100};
  const auto closest = FindClosestPair(named, 10, scales);
  ASSERT_TRUE(closest);
  EXPECT_EQ(closest->first, 1u);
  EXPECT_EQ(closest->second, 2u);
  EXPECT_EQ(closest->distance, 8);
  // 100 pixels each: 3 % lets 3 + 3 < 8 unlike, 4 % lets 4 + 4.
  EXPECT_EQ(closest->safeShareHundredths, 399);
  EXPECT_EQ(SeparationRefusal(named, 10, 3.99, scales), "");
  const std::string refusal = SeparationRefusal(named, 10, 4.0, scales);
  EXPECT_NE(refusal.find("P1 and P2 are 8 pixels apart at scale 100 %"), std::string::npos)
      << refusal;
  EXPECT_NE(refusal.find("the largest safe share is 3.99 %"), std::string::npos) << refusal;
  // Alike within twice the tolerance: no share is safe.
  const auto alike = FindClosestPair(named, 128, scales);
  ASSERT_TRUE(alike);
  EXPECT_EQ(alike->safeShareHundredths, -1);
  EXPECT_NE(SeparationRefusal(named, 128, 0.0, scales).find("lower the tolerance"),
            std::string::npos);
}

// What the rule promises, on the very place it measures: with the share
// just over the safe one, an image made half of one picture and half of
// the other at their nearest placement is near both; at the safe share, no
// image can be, and this one is near at most one.
TEST(PictureSeparationTest, OverTheSafeShareOnePlaceIsNearBoth) {
  const BgraImage one = Grid(10, 10);
  BgraImage two = one;
  Paint(two, 3, 3, 4, 2, 250);
  BgraImage image = Filled(30, 30, 0);
  for (int32_t y = 0; y < 10; ++y)
    std::copy_n(one.row(y), one.stride(), image.row(10 + y) + 4 * 10);
  Paint(image, 13, 13, 4, 1, 250);  // half of the 8 pixels as `two` has them
  const BgraImage images[] = {one, two};
  const int32_t scales[] = {100};
  const auto closest = FindClosestPair(Named(images), 10, scales);
  ASSERT_TRUE(closest);
  const auto nearAt = [&](const BgraImage& picture, double share) {
    return FindNearTemplate(image.view(), picture.view(), NearOptions{10, share, {100}});
  };
  const double unsafe = (closest->safeShareHundredths + 1) / 100.0;
  EXPECT_TRUE(nearAt(one, unsafe) && nearAt(two, unsafe));
  const double safe = closest->safeShareHundredths / 100.0;
  EXPECT_FALSE(nearAt(one, safe) && nearAt(two, safe));
}

std::vector<BgraImage> Carried() {
  std::vector<BgraImage> decoded;
  for (std::size_t i = 0; i < kButtonPictureCount; ++i)
    decoded.push_back(*DecodeBmp(CarriedPictures().Bytes(static_cast<ButtonPicture>(i))));
  return decoded;
}

std::vector<SeparatedPicture> ModeOf(const std::vector<BgraImage>& decoded,
                                     std::span<const ButtonPicture> mode) {
  std::vector<SeparatedPicture> named;
  for (const ButtonPicture picture : mode)
    named.push_back({std::string(ButtonPictures::Name(picture)),
                     decoded[static_cast<std::size_t>(picture)].view()});
  return named;
}

// The carried chips differ only in their digits: close, but apart at a few
// percent; the five-player pictures as a whole refuse a share over their
// closest pair's safe one, at each scale auto tries. Stretched, a pixel tells
// two pictures apart only where every phase of each does, so a share stays
// useful at a smaller tolerance (an exact stretch needs little).
TEST(PictureSeparationTest, TheCarriedPicturesAreApartAtASmallShare) {
  const std::vector<BgraImage> decoded = Carried();
  const auto chip = [&](ButtonPicture which) {
    return decoded[static_cast<std::size_t>(which)].view();
  };
  const int64_t chips =
      LeastUnlikeOverlap(chip(ButtonPicture::kChip7), chip(ButtonPicture::kChip14), 32);
  EXPECT_GT(chips, 0);
  EXPECT_LT(chips, chip(ButtonPicture::kChip7).width * chip(ButtonPicture::kChip7).height / 2);

  const auto five = ModeOf(decoded, FivePlayerPictures());
  struct Case {
    int32_t scale, tolerance, safeAbove;  // hundredths
  };
  for (const Case c : {Case{100, 32, 400}, Case{125, 16, 300}, Case{150, 16, 300},
                       Case{175, 16, 300}, Case{200, 16, 300}}) {
    SCOPED_TRACE(c.scale);
    const int32_t only[] = {c.scale};
    const auto closest = FindClosestPair(five, c.tolerance, only);
    ASSERT_TRUE(closest);
    EXPECT_GT(closest->safeShareHundredths, c.safeAbove) << "a useful share stays safe";
    EXPECT_EQ(SeparationRefusal(five, c.tolerance, closest->safeShareHundredths / 100.0, only), "");
    const std::string refusal =
        SeparationRefusal(five, c.tolerance, (closest->safeShareHundredths + 1) / 100.0, only);
    EXPECT_NE(refusal.find(five[closest->first].name + " and " + five[closest->second].name),
              std::string::npos)
        << refusal;
    EXPECT_NE(
        refusal.find("the largest safe share is " + SafeShareText(closest->safeShareHundredths)),
        std::string::npos)
        << refusal;
  }
}

}  // namespace picture_separation_test
}  // namespace yunfan

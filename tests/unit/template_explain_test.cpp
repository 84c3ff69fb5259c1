/*
 * Checks the searches that say where a template or a colour pattern comes nearest to matching and
 * what still differs there. Small images are built in memory and passed on as rows. The template
 * search is compared with a plain reference over seeded random images, then with a hand-made near
 * miss whose differing pixels are known. The pattern search is checked on two partial matches
 * stamped into a blank image.
 */
#include "vision/template_explain.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/pixel_bytes.h"
#include "vision/colour_pattern_explain.h"
#include "vision/pixel_image.h"

namespace yunfan {
namespace template_explain_test {

using testing_support::Between;

// An 8-bit image addressed top down, its rows padded as the searches expect.
PixelImage Image(int32_t width, int32_t height, uint8_t fill) {
  PixelImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(image.stride()) * height, fill);
  return image;
}

uint8_t& At(PixelImage& image, int32_t x, int32_t y) {
  // Rows are stored bottom up, so y counts from the last stored row: in an image 12 high, y = 10
  // lies in stored row 1.
  return image.pixels[static_cast<std::size_t>(image.height - 1 - y) * image.stride() + x];
}

TEST(TemplateExplain, NearestPlaceAgreesWithReference) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Two or three values make many places equally near: the tie rule shows.
    const int32_t values = Between(random, 2, 3);
    // The template may come out larger than the image, so some seeds also cover the case of no
    // place at all.
    PixelImage image = Image(Between(random, 1, 40), Between(random, 1, 20), 0);
    PixelImage templ = Image(Between(random, 1, 8), Between(random, 1, 6), 0);
    for (PixelImage* p : {&image, &templ})
      for (int32_t y = 0; y < p->height; ++y)
        for (int32_t x = 0; x < p->width; ++x)
          At(*p, x, y) = static_cast<uint8_t>(Between(random, 0, values - 1));
    const auto nearest = FindNearestTemplatePlace(image.rows(), templ.rows());
    const auto expected = FindNearestTemplatePlaceReference(image.rows(), templ.rows());
    // Has to stop the test on a mismatch, since both results are dereferenced below.
    ASSERT_EQ(nearest.has_value(), expected.has_value());
    if (!nearest) continue;
    EXPECT_EQ(nearest->topLeft, expected->topLeft);
    EXPECT_EQ(nearest->differing, expected->differing);
    // The count must equal the length of the list built separately for the same place.
    EXPECT_EQ(static_cast<int64_t>(
                  DifferingPixelsAt(image.rows(), templ.rows(), nearest->topLeft).size()),
              nearest->differing);
  }
}

TEST(TemplateExplain, NearMissesAreFoundWithTheirPixelsLowestFirst) {
  PixelImage image = Image(60, 30, 7);
  PixelImage templ = Image(20, 5, 9);
  At(templ, 0, 0) = 1;
  // Two copies, each two pixels off: the lower one is reported.
  for (const auto& [left, top] : {std::pair{30, 2}, std::pair{5, 20}})
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 20; ++x) At(image, left + x, top + y) = At(templ, x, y);
  At(image, 30 + 19, 2 + 4) = 3;
  At(image, 30 + 2, 2 + 2) = 6;
  At(image, 5 + 17, 20 + 1) = 4;
  At(image, 5 + 0, 20 + 0) = 5;
  const auto nearest = FindNearestTemplatePlace(image.rows(), templ.rows());
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->topLeft, (Point{5, 20}));
  // Each entry is the position within the template, the image's value, then the template's. Row 0
  // comes before row 1, although the image was changed in the other order.
  EXPECT_EQ(DifferingPixelsAt(image.rows(), templ.rows(), nearest->topLeft),
            (std::vector<DifferingPixel>{{0, 0, 5, 1}, {17, 1, 4, 9}}));
  // Larger than the image, or empty: no place.
  EXPECT_FALSE(FindNearestTemplatePlace(templ.rows(), image.rows()));
  EXPECT_FALSE(FindNearestTemplatePlace(image.rows(), ByteRows{}));
}

TEST(ColourPatternExplain, BestPlaceCountsEachPointAgainstItsOwnValue) {
  // An L: anchor 10, then 20 right of it, 30 and 40 above.
  const std::vector<PatternPoint> pattern = {{1, 0, 20}, {0, 1, 30}, {0, 2, 40}};
  PixelImage image = Image(30, 12, 0);
  // Values are the anchor's, then the pattern's points in order. A pattern's second offset counts
  // upwards while y grows downwards, hence y - 1 and y - 2.
  const auto stamp = [&](int32_t x, int32_t y, std::array<uint8_t, 4> values) {
    At(image, x, y) = values[0];
    At(image, x + 1, y) = values[1];
    At(image, x, y - 1) = values[2];
    At(image, x, y - 2) = values[3];
  };
  stamp(3, 10, {10, 20, 31, 99});  // anchor in, one point near
  stamp(20, 5, {99, 20, 30, 40});  // anchor off, every point right
  auto best = BestColourPatternPlace(image.rows(), pattern, 10, 1);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->anchor, (Point{20, 5}));
  // The anchor is not part of the count: with it, both stamps would reach 3 and tie.
  EXPECT_EQ(best->agreeing, 3);
  EXPECT_FALSE(best->anchorAgrees);
  EXPECT_EQ(best->anchorPixel, 99);
  // Back to the background value, which leaves the first stamp as the best place.
  stamp(20, 5, {0, 0, 0, 0});
  best = BestColourPatternPlace(image.rows(), pattern, 10, 1);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->anchor, (Point{3, 10}));
  // 20 is exact and 31 is within the tolerance of 1 from 30, but 99 misses 40.
  EXPECT_EQ(best->agreeing, 2);
  EXPECT_TRUE(best->anchorAgrees);
  EXPECT_FALSE(BestColourPatternPlace(image.rows(), {}, 10, 1));
  // A negative tolerance gives no place, even where pixels are equal.
  EXPECT_FALSE(BestColourPatternPlace(image.rows(), pattern, 10, -1));
}

}  // namespace
}  // namespace yunfan

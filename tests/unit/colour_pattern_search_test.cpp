#include "vision/colour_pattern_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/pixel_bytes.h"
#include "vision/colour_pattern.h"

namespace yunfan {
namespace colour_pattern_search_test {

constexpr uint8_t kPaper = 200;

using testing_support::Between;
using testing_support::ForEachPlantedImage;
using testing_support::PlantedImages;

class Pixels : public testing_support::PixelBytes {
 public:
  Pixels(int32_t width, int32_t height, uint8_t fill = kPaper, uint8_t padding = 0)
      : PixelBytes(width, height, fill, padding) {}

  // Draws the pattern with its anchor at (x, y), whatever lies inside.
  void Stamp(const ColourPattern& pattern, int32_t x, int32_t y) {
    Put(x, y, static_cast<uint8_t>(pattern.anchorValue));
    for (const PatternPoint& p : pattern.points)
      Put(int64_t{x} + p.dx, int64_t{y} - p.dy, static_cast<uint8_t>(p.value));
  }
};

struct Settings {
  int32_t tolerance = 0;
  int32_t percent = 0;
};

using Points = std::vector<Point>;
constexpr std::optional<Point> kNone;

Points AllOf(const Pixels& image, const ColourPattern& pattern, const Settings& s = {}) {
  Points found = {{-7, -7}};  // replaced, never appended to
  const int32_t count = SearchAllColourPatterns(image.rows(), pattern.points, pattern.anchorValue,
                                                s.tolerance, s.percent, found);
  EXPECT_EQ(count, static_cast<int32_t>(found.size()));
  return found;
}

std::optional<Point> FirstOf(const Pixels& image, const ColourPattern& pattern,
                             const Settings& s = {}) {
  return SearchColourPattern(image.rows(), pattern.points, pattern.anchorValue, s.tolerance,
                             s.percent);
}

void ExpectAgreesWithReference(const Pixels& image, const ColourPattern& pattern,
                               const Settings& s) {
  SCOPED_TRACE(testing::Message() << "tolerance " << s.tolerance << ", percent " << s.percent);
  Points expected = {{-7, -7}};
  SearchAllColourPatternsReference(image.rows(), pattern.points, pattern.anchorValue, s.tolerance,
                                   s.percent, expected);
  EXPECT_EQ(AllOf(image, pattern, s), expected);
  const std::optional<Point> first = SearchColourPatternReference(
      image.rows(), pattern.points, pattern.anchorValue, s.tolerance, s.percent);
  EXPECT_EQ(first, expected.empty() ? kNone : expected.front());
  EXPECT_EQ(FirstOf(image, pattern, s), first);
}

// A pattern from a random picture of a few values, one of them background.
ColourPattern RandomPattern(std::mt19937& random, const std::vector<uint8_t>& values,
                            int32_t maxWidth, int32_t maxHeight) {
  Pixels picture(Between(random, 1, maxWidth), Between(random, 1, maxHeight));
  picture.FillRandom(random, values);
  const std::optional<uint8_t> background =
      Between(random, 0, 2) == 0 ? std::nullopt : std::optional<uint8_t>(values.front());
  return BuildColourPattern(picture.rows(), background);
}

Settings RandomSettings(std::mt19937& random) {
  const int32_t tolerances[] = {0, 0, 1, 2, 8, -1, 300};
  const int32_t percents[] = {0, 0, 100, 50, 80, 30, 1, 101, 200, -20};
  return {tolerances[Between(random, 0, 6)], percents[Between(random, 0, 9)]};
}

// Random images with copies of a random pattern planted, against the plain
// reference: small images of few values, some values one or two apart for the
// tolerances, copies reaching past the edges; and wide images of low entropy,
// wide enough for blocks of sixty-four and sixteen places and a tail.
TEST(ColourPatternSearch, AgreesWithReferenceOnRandomImagesAndPlantedPatterns) {
  const PlantedImages shapes[] = {
      {"small",
       300,
       1,
       70,
       1,
       30,
       {{kPaper, 40}, {kPaper, 40, 41, 201}, {kPaper, 40, 42, 0, 255, 90}},
       {},
       9,
       7,
       0,
       4,
       3,
       4},
      {"wide, low entropy",
       40,
       60,
       300,
       10,
       40,
       {{kPaper, 40, 40, 40, 44}},
       {kPaper, 40, 44},
       6,
       5,
       8,
       8,
       0,
       3},
  };
  for (const PlantedImages& shape : shapes)
    ForEachPlantedImage<Pixels>(
        shape,
        [&](std::mt19937& random, const std::vector<uint8_t>& ground) {
          ColourPattern pattern =
              RandomPattern(random, shape.patternValues.empty() ? ground : shape.patternValues,
                            shape.patternWidth, shape.patternHeight);
          return pattern.anchor ? std::optional(std::move(pattern)) : std::nullopt;
        },
        [](const Pixels& image, const ColourPattern& pattern, std::mt19937& random) {
          ExpectAgreesWithReference(image, pattern, RandomSettings(random));
        });
}

// An L of three values: anchor 10 at the corner, 20 to its right, 30 and 40
// above it.
ColourPattern Ell() {
  ColourPattern pattern;
  pattern.anchor = Point{0, 2};
  pattern.anchorValue = 10;
  pattern.points = {{1, 0, 20}, {0, 1, 30}, {0, 2, 40}};
  return pattern;
}

TEST(ColourPatternSearch, EachPointIsComparedWithItsOwnValueLowestPlaceFirst) {
  const ColourPattern pattern = Ell();
  Pixels image(40, 20);
  image.Stamp(pattern, 30, 5);
  image.Stamp(pattern, 3, 12);
  image.Stamp(pattern, 20, 12);
  EXPECT_EQ(FirstOf(image, pattern), (Point{3, 12}));
  EXPECT_EQ(AllOf(image, pattern), (Points{{3, 12}, {20, 12}, {30, 5}}));

  // The anchor's value everywhere is no match: the points want their own.
  Pixels flat(10, 10, 10);
  EXPECT_EQ(FirstOf(flat, pattern), kNone);
  // Within the tolerance each value may be off, in either direction.
  image.at(3, 11) = 32;
  image.at(4, 12) = 18;
  EXPECT_EQ(FirstOf(image, pattern, {1, 0}), (Point{20, 12}));
  EXPECT_EQ(FirstOf(image, pattern, {2, 0}), (Point{3, 12}));
}

TEST(ColourPatternSearch, HalfOfTenPointsAcceptsAsSoonAsFiveAgree) {
  // Ten points in a row to the anchor's right, each of its own value; the
  // image holds the first five and then a point outside the image.
  ColourPattern pattern;
  pattern.anchor = Point{0, 0};
  pattern.anchorValue = 1;
  for (int32_t i = 1; i <= 10; ++i) pattern.points.push_back({i, 0, i + 1});
  Pixels image(6, 1);
  for (int32_t x = 0; x < 6; ++x) image.at(x, 0) = static_cast<uint8_t>(x + 1);
  EXPECT_EQ(FirstOf(image, pattern, {0, 50}), (Point{0, 0}));
  EXPECT_EQ(FirstOf(image, pattern, {0, 60}), kNone) << "the sixth point lies outside";
  // A point outside fails the candidate even with misses to spare.
  image.at(3, 0) = 99;
  EXPECT_EQ(FirstOf(image, pattern, {0, 50}), kNone);
  EXPECT_EQ(FirstOf(image, pattern, {0, 40}), (Point{0, 0}));
}

TEST(ColourPatternSearch, RequiredCountsRoundDownButNeedOneAgreeingPoint) {
  // One point requires 1 x 50 / 100 = 0 of it, yet one must agree.
  ColourPattern pattern;
  pattern.anchor = Point{0, 0};
  pattern.anchorValue = 5;
  pattern.points = {{1, 0, 6}};
  Pixels image(2, 1);
  image.at(0, 0) = 5;
  image.at(1, 0) = 6;
  EXPECT_EQ(FirstOf(image, pattern, {0, 50}), (Point{0, 0}));
  image.at(1, 0) = 7;
  EXPECT_EQ(FirstOf(image, pattern, {0, 50}), kNone);
}

TEST(ColourPatternSearch, AnEmptyPatternNeverMatches) {
  Pixels image(8, 8, 5);
  const ColourPattern single = BuildColourPattern(Pixels(1, 1, 5).rows(), std::nullopt);
  ASSERT_TRUE(single.anchor);
  for (const int32_t percent : {0, 50, 100}) EXPECT_EQ(FirstOf(image, single, {0, percent}), kNone);
  EXPECT_EQ(AllOf(image, single), Points{});
}

TEST(ColourPatternSearch, ViewsThatHoldNoSaneImageFindNothing) {
  const ColourPattern pattern = Ell();
  Pixels image(9, 5);
  image.Stamp(pattern, 2, 4);
  const ByteRows rows = image.rows();
  ASSERT_EQ(SearchColourPattern(rows, pattern.points, 10, 0, 0), (Point{2, 4}));
  const ByteRows views[] = {{},
                            {rows.data, rows.stride, 0, 5},
                            {rows.data, rows.stride, 9, -1},
                            {rows.data, 8, 9, 5},
                            {nullptr, rows.stride, 9, 5}};
  for (const ByteRows& view : views) {
    SCOPED_TRACE(testing::Message()
                 << view.width << " x " << view.height << ", stride " << view.stride);
    Points found = {{1, 1}};
    EXPECT_EQ(SearchColourPattern(view, pattern.points, 10, 0, 0), kNone);
    EXPECT_EQ(SearchColourPatternReference(view, pattern.points, 10, 0, 0), kNone);
    EXPECT_EQ(SearchAllColourPatterns(view, pattern.points, 10, 0, 0, found), 0);
    EXPECT_TRUE(found.empty());
  }
}

TEST(ColourPatternSearch, FarOffsetsFailWithoutReadingThere) {
  ColourPattern pattern;
  pattern.anchorValue = kPaper;
  Pixels image(20, 20);
  for (const PatternPoint far : {PatternPoint{INT32_MAX, 0, kPaper},
                                 {0, INT32_MAX, kPaper},
                                 {INT32_MIN, 0, kPaper},
                                 {0, INT32_MIN, kPaper}}) {
    pattern.points = {far};
    EXPECT_EQ(FirstOf(image, pattern), kNone);
    // Beyond the required count a far point still fails the candidate.
    pattern.points = {{1, 0, kPaper}, far};
    EXPECT_EQ(FirstOf(image, pattern, {0, 50}), (Point{0, 19}));
    EXPECT_EQ(FirstOf(image, pattern, {0, 100}), kNone);
  }
}

}  // namespace
}  // namespace yunfan

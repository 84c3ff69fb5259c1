#include "vision/text_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/pixel_bytes.h"
#include "vision/text_pattern.h"

namespace yunfan {
namespace text_search_test {

constexpr uint8_t kInk = 40;
constexpr uint8_t kPaper = 200;

using testing_support::Between;
using testing_support::ForEachPlantedImage;
using testing_support::PlantedImages;

// Padding holds the ink, which no search may count as a pixel.
class Pixels : public testing_support::PixelBytes {
 public:
  Pixels(int32_t width, int32_t height, uint8_t fill = kPaper, uint8_t padding = kInk)
      : PixelBytes(width, height, fill, padding) {}

  // Draws the pattern with its anchor at (x, y): anchor and foreground in
  // `ink`, background in `paper`, whatever lies inside the image.
  void Stamp(const TextPatternView& pattern, int32_t x, int32_t y, uint8_t ink = kInk,
             uint8_t paper = kPaper) {
    Put(x, y, ink);
    for (const PatternOffset& p : pattern.foreground) Put(x + p.dx, y - p.dy, ink);
    for (const PatternOffset& p : pattern.background) Put(x + p.dx, y - p.dy, paper);
  }
};

struct Settings {
  uint8_t target = kInk;
  int32_t tolerance = 0;
  int32_t percent = 0;
  int32_t backgroundPercent = 0;
};

using Points = std::vector<Point>;
constexpr std::optional<Point> kNone;

Points AllOf(const Pixels& image, const TextPatternView& pattern, const Settings& s = {}) {
  Points found = {{-7, -7}};  // replaced, never appended to
  const int32_t count = SearchAllTextPatterns(image.rows(), pattern, s.target, s.tolerance,
                                              s.percent, s.backgroundPercent, found);
  EXPECT_EQ(count, static_cast<int32_t>(found.size()));
  return found;
}

std::optional<Point> FirstOf(const Pixels& image, const TextPatternView& pattern,
                             const Settings& s = {}) {
  return SearchTextPattern(image.rows(), pattern, s.target, s.tolerance, s.percent);
}

Points ExactOf(const Pixels& image, const TextPatternView& pattern, uint8_t target = kInk) {
  Points found = {{-7, -7}};
  const int32_t count = SearchTextPatternExact(image.rows(), pattern, target, found);
  EXPECT_EQ(count, static_cast<int32_t>(found.size()));
  return found;
}

// The fast searches give what the plain ones give, for these settings.
void ExpectAgreesWithReference(const Pixels& image, const TextPatternView& pattern,
                               const Settings& s) {
  const ByteRows rows = image.rows();
  Points expected = {{-7, -7}};
  SearchAllTextPatternsReference(rows, pattern, s.target, s.tolerance, s.percent,
                                 s.backgroundPercent, expected);
  EXPECT_EQ(AllOf(image, pattern, s), expected);

  // The first search requires the same percentage of both lists.
  Points sameShare;
  SearchAllTextPatternsReference(rows, pattern, s.target, s.tolerance, s.percent, s.percent,
                                 sameShare);
  const std::optional<Point> first =
      SearchTextPatternReference(rows, pattern, s.target, s.tolerance, s.percent);
  EXPECT_EQ(first, sameShare.empty() ? kNone : sameShare.front());
  EXPECT_EQ(FirstOf(image, pattern, s), first);

  Points exact;
  SearchTextPatternExactReference(rows, pattern, s.target, exact);
  EXPECT_EQ(ExactOf(image, pattern, s.target), exact);
}

// A pattern from a random cell such as a short text gives: some rows and
// columns empty, strokes more often than dots.
TextPattern RandomPattern(std::mt19937& random, int32_t maxWidth, int32_t maxHeight) {
  TextGrid grid;
  grid.width = Between(random, 1, maxWidth);
  grid.height = Between(random, 1, maxHeight);
  const double density = std::uniform_real_distribution<double>(0.05, 0.6)(random);
  std::bernoulli_distribution lit(density);
  for (int32_t i = 0; i < grid.width * grid.height; ++i) grid.lit.push_back(lit(random) ? 1 : 0);
  return BuildTextPattern(grid);
}

Settings RandomSettings(std::mt19937& random) {
  const int32_t tolerances[] = {0, 0, 1, 3, 10, -1, 300};
  const int32_t percents[] = {0, 0, 100, 50, 80, 30, 1, 101, 200, -20};
  Settings s;
  s.target = Between(random, 0, 3) == 0 ? static_cast<uint8_t>(kInk + 1) : kInk;
  s.tolerance = tolerances[Between(random, 0, 6)];
  s.percent = percents[Between(random, 0, 9)];
  s.backgroundPercent = percents[Between(random, 0, 9)];
  return s;
}

// Random images with copies of a random text planted, against the plain
// reference: small images of few values, some one apart for the tolerances,
// copies reaching past the edges; and wide images of low entropy, wide enough
// for blocks of sixteen places and a tail (the padding holds the ink).
TEST(TextSearch, AgreesWithReferenceOnRandomImagesAndPlantedTexts) {
  const PlantedImages shapes[] = {
      {"small",
       300,
       1,
       70,
       1,
       30,
       {{kInk, kPaper}, {kInk, kInk + 1, kPaper, kPaper + 1}, {kInk, kInk + 2, 0, 255, 90}},
       {},
       10,
       8,
       0,
       4,
       3,
       4},
      {"wide, low entropy",
       40,
       60,
       260,
       10,
       40,
       {{kInk, kPaper, kInk, kInk}},
       {},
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
        [&](std::mt19937& random, const std::vector<uint8_t>&) {
          return std::optional(RandomPattern(random, shape.patternWidth, shape.patternHeight));
        },
        [](const Pixels& image, const TextPattern& pattern, std::mt19937& random) {
          ExpectAgreesWithReference(image, pattern, RandomSettings(random));
        });
}

// A text-like cell, 10 x 7: a "1", a bar and a box; the left column and
// the bottom row free.
TextPattern Glyphs() {
  const char* rows[] = {".....#....", "..#..#.##.", ".##..#.##.", "..#.......",
                        "..#.......", ".###......", ".........."};
  TextGrid grid;
  grid.width = 10;
  grid.height = 7;
  for (const char* row : rows)
    for (int32_t x = 0; x < grid.width; ++x) grid.lit.push_back(row[x] == '#' ? 1 : 0);
  return BuildTextPattern(grid);
}

TEST(TextSearch, ReportsTheTextAtItsAnchorLowestFirst) {
  const TextPattern pattern = Glyphs();
  Pixels image(160, 60);
  image.Stamp(pattern, 100, 5);
  image.Stamp(pattern, 10, 30);
  EXPECT_EQ(FirstOf(image, pattern), (Point{10, 30}));
  EXPECT_EQ(AllOf(image, pattern), (Points{{10, 30}, {100, 5}}));
  EXPECT_EQ(ExactOf(image, pattern), (Points{{10, 30}, {100, 5}}));

  Pixels one(120, 80);
  one.Stamp(pattern, 50, 40);
  EXPECT_EQ(FirstOf(one, pattern), (Point{50, 40}));
}

TEST(TextSearch, ACellReachingPastAnEdgeIsNotFound) {
  const TextPattern pattern = Glyphs();
  // The box of the whole cell, in offsets from the anchor.
  int32_t left = 0, right = 0, down = 0, up = 0;
  for (const auto* list : {&pattern.foreground, &pattern.background})
    for (const PatternOffset& p : *list) {
      left = std::min(left, p.dx);
      right = std::max(right, p.dx);
      down = std::min(down, p.dy);
      up = std::max(up, p.dy);
    }
  const int32_t w = 40, h = 30;
  struct Case {
    const char* edge;
    Point inside, outside;  // the cell touching the edge, and one pixel over it
  };
  const Case cases[] = {
      {"left", {-left, 10}, {-left - 1, 10}},
      {"right", {w - 1 - right, 10}, {w - right, 10}},
      {"top", {15, up}, {15, up - 1}},
      {"bottom", {15, h - 1 + down}, {15, h + down}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    Pixels touching(w, h);
    touching.Stamp(pattern, c.inside.x, c.inside.y);
    EXPECT_EQ(AllOf(touching, pattern), Points{c.inside});
    EXPECT_EQ(ExactOf(touching, pattern), Points{c.inside});
    Pixels over(w, h);
    over.Stamp(pattern, c.outside.x, c.outside.y);
    EXPECT_EQ(FirstOf(over, pattern), kNone);
    EXPECT_TRUE(AllOf(over, pattern).empty());
    EXPECT_TRUE(ExactOf(over, pattern).empty());
  }
}

// A pattern of one row: the anchor, then `foreground` points to its right,
// then `background` points above them.
TextPattern Row(int32_t foreground, int32_t background) {
  TextPattern pattern;
  for (int32_t i = 1; i <= foreground; ++i) pattern.foreground.push_back({i, 0});
  for (int32_t i = 1; i <= background; ++i) pattern.background.push_back({i, 1});
  return pattern;
}

TEST(TextSearch, PercentagesCountPointsInListOrder) {
  const TextPattern pattern = Row(40, 10);
  struct Case {
    const char* name;
    int32_t agreeingForeground;   // the first ones; the rest are paper
    int32_t differingBackground;  // the first ones; the rest are ink
    int32_t percent, backgroundPercent;
    bool found;
  };
  const Case cases[] = {
      {"half of 40 is 20", 20, 10, 50, 100, true},
      {"19 are too few", 19, 10, 50, 100, false},
      {"the background keeps its own count", 20, 9, 50, 100, false},
      {"which may be lower", 20, 5, 50, 50, true},
      {"0 means 100", 39, 10, 0, 0, false},
      {"all of them at 0", 40, 10, 0, 0, true},
      {"above 100 asks for more than there are", 40, 10, 110, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels image(60, 4);
    image.Stamp(pattern, 5, 2);
    for (int32_t i = c.agreeingForeground + 1; i <= 40; ++i) image.at(5 + i, 2) = kPaper;
    for (int32_t i = c.differingBackground + 1; i <= 10; ++i) image.at(5 + i, 1) = kInk;
    const Settings s{kInk, 0, c.percent, c.backgroundPercent};
    const Points all = AllOf(image, pattern, s);
    EXPECT_EQ(!all.empty() && all.front() == (Point{5, 2}), c.found);
    ExpectAgreesWithReference(image, pattern, s);
  }
}

TEST(TextSearch, RequiredCountsRoundDownButNeedOneAgreeingPoint) {
  // 50 percent of one point is 0: the first agreeing point accepts, but a
  // list without one fails.
  const TextPattern pattern = Row(1, 1);
  Pixels agreeing(4, 3);
  agreeing.Stamp(pattern, 1, 2);
  EXPECT_EQ(FirstOf(agreeing, pattern, {kInk, 0, 50, 50}), (Point{1, 2}));
  Pixels disagreeing = agreeing;
  disagreeing.at(2, 2) = kPaper;
  EXPECT_EQ(FirstOf(disagreeing, pattern, {kInk, 0, 50, 50}), kNone);
  // 101 percent of one point is still one.
  EXPECT_EQ(FirstOf(agreeing, pattern, {kInk, 0, 101, 101}), (Point{1, 2}));
}

TEST(TextSearch, ToleranceWidensTheForegroundButNeverTheBackground) {
  const TextPattern pattern = Row(3, 3);
  struct Case {
    const char* name;
    uint8_t anchor, foreground, background;
    bool found;
  };
  const Case cases[] = {
      {"exact", kInk, kInk, kPaper, true},
      {"anchor and foreground 10 away", kInk + 10, kInk + 20, kPaper, true},
      {"anchor 11 away", kInk + 11, kInk + 11, kPaper, false},
      {"foreground 11 from the anchor", kInk, kInk + 11, kPaper, false},
      {"background one value away", kInk, kInk, kInk + 1, true},
      {"background equal to the anchor", kInk + 3, kInk + 3, kInk + 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels image(8, 3);
    image.Stamp(pattern, 1, 2, c.foreground, c.background);
    image.at(1, 2) = c.anchor;
    EXPECT_EQ(FirstOf(image, pattern, {kInk, 10, 0, 0}) == (Point{1, 2}), c.found);
    EXPECT_EQ(AllOf(image, pattern, {kInk, 10, 0, 0}) == (Points{{1, 2}}), c.found);
    // The exact search takes no tolerance.
    const bool exact = c.anchor == kInk && c.foreground == kInk && c.background != kInk;
    EXPECT_EQ(ExactOf(image, pattern) == (Points{{1, 2}}), exact);
  }
}

TEST(TextSearch, EmptyListsDecideAlike) {
  Pixels image(6, 2, kInk);
  // No foreground never matches; no background passes the tolerant
  // searches at once but fails the exact one, which requires every point.
  EXPECT_TRUE(AllOf(image, Row(0, 1)).empty());
  EXPECT_TRUE(ExactOf(image, Row(0, 1)).empty());
  const TextPattern noBackground = Row(1, 0);
  EXPECT_EQ(
      AllOf(image, noBackground),
      (Points{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(FirstOf(image, noBackground), (Point{0, 1}));
  EXPECT_TRUE(ExactOf(image, noBackground).empty());
  ExpectAgreesWithReference(image, noBackground, {});
}

TEST(TextSearch, OverlappingPlacesAreAllReported) {
  // A run of ink with paper above: every ink pixel with another to its
  // right is a place.
  const TextPattern pattern = Row(1, 1);
  Pixels image(10, 2);
  for (int32_t x = 2; x < 7; ++x) image.at(x, 1) = kInk;
  EXPECT_EQ(AllOf(image, pattern), (Points{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  EXPECT_EQ(ExactOf(image, pattern), (Points{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

TEST(TextSearch, BytesShortOfTheStatedSizeFindNothing) {
  const TextPattern pattern = Row(2, 2);
  Pixels image(5, 3, kPaper, kPaper);  // stride 8
  image.Stamp(pattern, 0, 2);
  ASSERT_EQ(AllOf(image, pattern), (Points{{0, 2}}));
  const std::span<const uint8_t> bytes = image.bytes();
  struct Case {
    const char* name;
    std::span<const uint8_t> pixels;
    int32_t width, height;
  };
  const Case cases[] = {
      {"last row's padding missing", bytes.first(bytes.size() - 1), 5, 3},
      {"no bytes", {}, 5, 3},
      {"a row more than there is", bytes, 5, 4},
      {"width of the stride plus one", bytes, 9, 3},
      {"zero width", bytes, 0, 3},
      {"zero height", bytes, 5, 0},
      {"negative width", bytes, -5, 3},
      {"negative height", bytes, 5, -3},
      {"widest width", bytes, INT32_MAX, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(PixelBytesRows(c.pixels, c.width, c.height).has_value());
  }
  // What the recognition object then searches: an empty view.
  Points found = {{1, 1}};
  EXPECT_EQ(SearchTextPattern({}, pattern, kInk, 0, 0), kNone);
  EXPECT_EQ(SearchTextPatternReference({}, pattern, kInk, 0, 0), kNone);
  EXPECT_EQ(SearchAllTextPatterns({}, pattern, kInk, 0, 0, 0, found), 0);
  EXPECT_TRUE(found.empty());
  found = {{1, 1}};
  EXPECT_EQ(SearchTextPatternExact({}, pattern, kInk, found), 0);
  EXPECT_TRUE(found.empty());
}

TEST(TextSearch, FarOffsetsFromOtherSourcesFailWithoutReadingThere) {
  // Lists not made from a cell may point anywhere; a point that far lies
  // outside every image.
  TextPattern far;
  far.foreground = {{INT32_MAX, 0}};
  far.background = {{0, INT32_MIN}};
  Pixels image(8, 4, kInk);
  EXPECT_TRUE(AllOf(image, far, {kInk, 0, 0, 0}).empty());
  EXPECT_TRUE(ExactOf(image, far).empty());
  // Beyond the required count a far point is never reached.
  far.foreground = {{1, 0}, {INT32_MIN, INT32_MAX}};
  far.background = {{0, 1}};
  image.at(1, 1) = kPaper;
  EXPECT_EQ(AllOf(image, far, {kInk, 0, 50, 0}), (Points{{1, 2}}));
  ExpectAgreesWithReference(image, far, {kInk, 0, 50, 0});
}

}  // namespace
}  // namespace yunfan

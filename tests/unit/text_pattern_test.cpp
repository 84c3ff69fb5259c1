#include "vision/text_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace yunfan {
namespace text_pattern_test {

// A grid from rows drawn as text, top row first: '#' lit, anything else not.
TextGrid GridOf(const std::vector<std::string>& rows) {
  TextGrid grid;
  grid.height = static_cast<int32_t>(rows.size());
  grid.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
  for (const std::string& row : rows)
    for (const char c : row) grid.lit.push_back(c == '#' ? 1 : 0);
  return grid;
}

using Offsets = std::vector<PatternOffset>;

TEST(TextPattern, SmallCellsGiveTheirListsInScanOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::optional<Point> anchor;
    Offsets foreground, background;
  };
  const Case cases[] = {
      {"lit pixels at (1, 1) and (2, 0)",
       {"..#", ".#."},
       Point{1, 1},
       {{1, 1}},
       {{1, 0}, {-1, 1}, {0, 1}, {-1, 0}}},
      // Empty rows below the anchor come whole, after the pixels above it.
      {"empty bottom row",
       {"..", ".#", ".."},
       Point{1, 1},
       {},
       {{-1, 1}, {0, 1}, {-1, -1}, {0, -1}, {-1, 0}}},
      // Lit pixels left of the anchor in higher rows are foreground; free
      // pixels of the anchor's row right of it come first.
      {"stroke rising to the left",
       {"#..", ".#."},
       Point{1, 1},
       {{-1, 1}},
       {{1, 0}, {0, 1}, {1, 1}, {-1, 0}}},
      {"anchor in the bottom-left corner", {".#", "##"}, Point{0, 1}, {{1, 0}, {1, 1}}, {{0, 1}}},
      {"fully lit", {"##", "##"}, Point{0, 1}, {{1, 0}, {0, 1}, {1, 1}}, {}},
      // Without an anchor, offsets are measured from just left of the top
      // row's first pixel and every pixel is background.
      {"nothing lit", {"..", ".."}, std::nullopt, {}, {{1, -1}, {2, -1}, {1, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextPattern pattern = BuildTextPattern(GridOf(c.rows));
    EXPECT_EQ(pattern.anchor, c.anchor);
    EXPECT_EQ(pattern.foreground, c.foreground);
    EXPECT_EQ(pattern.background, c.background);
    EXPECT_EQ(pattern.foregroundCount(), c.foreground.size());
    EXPECT_EQ(pattern.backgroundCount(), c.background.size());
  }
}

TEST(TextPattern, EveryCellPixelIsTheAnchorOrOnePointOfTheRightList) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    TextGrid grid;
    grid.width = std::uniform_int_distribution<int32_t>(1, 24)(random);
    grid.height = std::uniform_int_distribution<int32_t>(1, 16)(random);
    std::bernoulli_distribution lit(seed % 4 == 0 ? 0.02 : 0.3);
    for (int32_t i = 0; i < grid.width * grid.height; ++i) grid.lit.push_back(lit(random) ? 1 : 0);

    const TextPattern pattern = BuildTextPattern(grid);
    const Point anchor = pattern.anchor.value_or(Point{-1, 0});
    std::set<std::pair<int32_t, int32_t>> seen;
    const auto cellOf = [&](const PatternOffset& p) {
      return std::pair{anchor.x + p.dx, anchor.y - p.dy};
    };
    for (const PatternOffset& p : pattern.foreground) {
      const auto [x, y] = cellOf(p);
      EXPECT_TRUE(grid.at(x, y));
      // Above the anchor, or right of it in its row.
      EXPECT_TRUE(p.dy > 0 || (p.dy == 0 && p.dx > 0));
      EXPECT_TRUE(seen.insert({x, y}).second);
    }
    for (const PatternOffset& p : pattern.background) {
      const auto [x, y] = cellOf(p);
      ASSERT_TRUE(x >= 0 && x < grid.width && y >= 0 && y < grid.height);
      EXPECT_FALSE(grid.at(x, y));
      EXPECT_TRUE(seen.insert({x, y}).second);
    }
    if (pattern.anchor) {
      EXPECT_TRUE(grid.at(anchor.x, anchor.y));
      EXPECT_TRUE(seen.insert({anchor.x, anchor.y}).second);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(grid.width * grid.height));
  }
}

TEST(TextPattern, GridsWithoutCellsGiveNothing) {
  TextGrid shortOfCells = GridOf({"#.", ".#"});
  shortOfCells.lit.pop_back();
  TextGrid noColumns;
  noColumns.height = 3;
  TextGrid negative = GridOf({"#"});
  negative.width = -1;
  for (const TextGrid& grid : {shortOfCells, noColumns, negative}) {
    const TextPattern pattern = BuildTextPattern(grid);
    EXPECT_FALSE(pattern.anchor.has_value());
    EXPECT_TRUE(pattern.foreground.empty());
    EXPECT_TRUE(pattern.background.empty());
  }
}

}  // namespace
}  // namespace yunfan

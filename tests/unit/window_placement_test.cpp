#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace yunfan {
namespace window_placement_test {

// The main window (356 x 342) on a 1280 x 1024 screen never lands on a
// table: beside it where there is room, else on the far side of the screen.
TEST(WindowPlacementTest, BesideTheTableElseTheOtherSide) {
  struct Case {
    const char* what;
    std::vector<Rect> tables;
    std::optional<Point> expected;
  };
  const std::vector<Case> cases = {
      {"no table: centred as usual", {}, std::nullopt},
      {"room on the right", {{0, 0, 800, 600}}, Point{808, 0}},
      {"room on the left only", {{900, 100, 1280, 700}}, Point{536, 100}},
      {"near the bottom: kept on the screen", {{10, 900, 500, 1000}}, Point{508, 682}},
      {"wide table: below it", {{0, 0, 1280, 600}}, Point{0, 608}},
      {"a screen's worth of table in the top left: the bottom right corner",
       {{0, 0, 1200, 1000}},
       Point{924, 682}},
      {"a second table in the way on the right: left of the first",
       {{400, 0, 900, 600}, {900, 0, 1280, 600}},
       Point{36, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceClear(1280, 1024, 356, 342, c.tables), c.expected);
  }
}

}  // namespace
}  // namespace yunfan

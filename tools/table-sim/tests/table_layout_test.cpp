#include "tools/table-sim/table_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace yunfan::table_sim {
namespace table_layout_test {

// Every rectangle has its picture's size, keeps the edge margin and stays
// apart from every other by the picture gap.
void ExpectValidLayout(const std::vector<Size>& sizes, const std::vector<Rect>& rects) {
  ASSERT_EQ(rects.size(), sizes.size());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    EXPECT_EQ(r.width, sizes[i].width);
    EXPECT_EQ(r.height, sizes[i].height);
    EXPECT_GE(r.x, kEdgeMargin);
    EXPECT_GE(r.y, kEdgeMargin);
    EXPECT_LE(r.right(), kFrameWidth - kEdgeMargin);
    EXPECT_LE(r.bottom(), kFrameHeight - kEdgeMargin);
    EXPECT_FALSE(r.closeTo(kFeltCorner, kEdgeMargin)) << "picture " << i << " crowds the corner";
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_FALSE(r.closeTo(rects[j], kPictureGap)) << "pictures " << i << " and " << j;
    }
  }
}

const std::vector<std::vector<Size>> kSizeSets{
    {{120, 48}},
    {{96, 40}, {96, 40}},
    {{70, 70}, {80, 60}, {90, 50}, {100, 40}},
    {{300, 120}, {300, 120}, {300, 120}, {300, 120}},  // needs two rows
    {{784, 560}},                                      // the whole width above the corner
    {{120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48},
     {120, 48}},  // crowded
};

TEST(TableSimLayout, FixedLayoutIsValidAndCentred) {
  for (const auto& sizes : kSizeSets) {
    const auto rects = FixedLayout(sizes);
    ASSERT_TRUE(rects.has_value());
    ExpectValidLayout(sizes, *rects);
  }
  const std::vector<Size> pair{{100, 40}, {100, 40}};
  const auto rects = FixedLayout(pair);
  ASSERT_TRUE(rects);
  EXPECT_EQ((*rects)[0].x, kFrameWidth - (*rects)[1].right());  // symmetric
  EXPECT_EQ((*rects)[0].y, (*rects)[1].y);
  EXPECT_EQ(FixedLayout(pair), rects);
}

TEST(TableSimLayout, SeededLayoutsAreValidDeterministicAndVaried) {
  for (const auto& sizes : kSizeSets) {
    std::set<std::pair<int, int>> firstCorners;
    for (uint64_t key = 0; key < 300; ++key) {
      const auto rects = SeededLayout(sizes, key);
      ASSERT_TRUE(rects.has_value());
      ExpectValidLayout(sizes, *rects);
      EXPECT_EQ(SeededLayout(sizes, key), rects);
      firstCorners.insert({(*rects)[0].x, (*rects)[0].y});
    }
    if (sizes[0].width < 700) {
      EXPECT_GT(firstCorners.size(), 100u);
    }
  }
}

TEST(TableSimLayout, PicturesThatCannotFitAreRefused) {
  const std::vector<std::vector<Size>> refused{
      {{785, 40}},
      {{40, 585}},
      {{0, 10}},
      {{10, -1}},
      {{400, 300}, {400, 300}, {400, 300}},  // three rows of 300 are too tall
      {{784, 561}},                          // would reach into the felt corner
  };
  for (const auto& sizes : refused) {
    EXPECT_FALSE(FixedLayout(sizes).has_value());
    EXPECT_FALSE(SeededLayout(sizes, 1).has_value());
  }
}

TEST(TableSimLayout, RectContainmentIsHalfOpen) {
  const Rect r{10, 20, 5, 3};
  EXPECT_TRUE(r.contains(10, 20));
  EXPECT_TRUE(r.contains(14, 22));
  EXPECT_FALSE(r.contains(15, 22));
  EXPECT_FALSE(r.contains(14, 23));
  EXPECT_FALSE(r.contains(9, 20));
  EXPECT_TRUE(r.closeTo(Rect{15 + 3, 20, 1, 1}, 4));
  EXPECT_FALSE(r.closeTo(Rect{15 + 4, 20, 1, 1}, 4));
}

TEST(TableSimLayout, ButtonNamesRoundTrip) {
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    const auto button = static_cast<Button>(i);
    EXPECT_EQ(ButtonFromName(ButtonName(button)), button);
  }
  EXPECT_EQ(ButtonName(Button::kHint), "HintTemplate");
  EXPECT_EQ(ButtonName(Button::kTongbiContinue), "TongbiContinueTemplate");
  EXPECT_FALSE(ButtonFromName("Hint").has_value());
}

}  // namespace
}  // namespace yunfan::table_sim

#include "vision/text_style.h"

#include <gtest/gtest.h>

#include <limits>

namespace yunfan {
namespace text_style_test {

TEST(FontPixelHeightTest, DropsTheFractionOfPointsTimesDotsPerInchOver72) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    int32_t size, dpi, height;
  } cases[] = {
      {9, 96, 12},        {10, 96, 13},                      // 13.33
      {9, 120, 15},       {12, 96, 16},       {11, 96, 14},  // 14.67
      {0, 96, 0},         {1, 71, 0},                        // 0.99
      {-10, 96, -13},                                        // toward zero, not -14
      {kMax, kMax, kMax}, {kMin, kMax, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " pt at " << c.dpi << " dpi");
    EXPECT_EQ(FontPixelHeight(c.size, c.dpi), c.height);
  }
}

TEST(TextStyleTest, SeparateValuesFillInSizeWeightAndFace) {
  struct Case {
    int32_t size;
    bool bold;
    std::string_view face;
    TextStyle expected;
  } cases[] = {
      {0, false, "", {"ab", 0x123456, 9, 400, true, false, true, "宋体"}},
      {14, true, "Arial", {"ab", 0x123456, 14, 700, true, false, true, "Arial"}},
      {-3, true, "", {"ab", 0x123456, -3, 700, true, false, true, "宋体"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.bold << " " << c.face);
    EXPECT_EQ(StyleFromValues("ab", 0x123456, c.size, c.bold, true, false, true, c.face),
              c.expected);
  }
}

TEST(TextStyleTest, AFontDescriptionIsTakenAsItIs) {
  FontDescription font;
  font.tag = 77;
  font.bold = true;
  font.strikeOut = true;
  EXPECT_EQ(StyleFromFont("中", 0xFF, font),
            (TextStyle{"中", 0xFF, 0, 700, false, false, true, ""}));

  font = {};
  font.italic = true;
  font.underline = true;
  font.size = 11;
  font.faceName = "黑体";
  EXPECT_EQ(StyleFromFont("", 0, font), (TextStyle{"", 0, 11, 400, true, true, false, "黑体"}));
}

}  // namespace
}  // namespace yunfan

// The platform's text renderer: what lands in the cell, and where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/notices.h"
#include "platform/text.h"

namespace yunfan {
namespace text_render_test {

using platform::FontSpec;
using platform::RenderText;

FontSpec Song(int32_t height) { return {"宋体", height, 400, false, false, false}; }

int LitCount(const TextGrid& grid) {
  return static_cast<int>(std::count(grid.lit.begin(), grid.lit.end(), uint8_t{1}));
}

// The smallest rectangle holding every lit cell: columns [left, right),
// rows [top, bottom); all 0 when nothing is lit.
struct LitBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t height() const { return bottom - top; }
};

LitBox BoxOf(const TextGrid& grid) {
  LitBox box{grid.width, grid.height, 0, 0};
  for (int32_t y = 0; y < grid.height; ++y)
    for (int32_t x = 0; x < grid.width; ++x)
      if (grid.at(x, y)) {
        box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
      }
  return box.right == 0 ? LitBox{} : box;
}

// Rows whose every cell in [0, width) is lit.
std::vector<int32_t> FullRows(const TextGrid& grid, int32_t width) {
  std::vector<int32_t> rows;
  for (int32_t y = 0; y < grid.height; ++y) {
    bool full = true;
    for (int32_t x = 0; x < width; ++x) full = full && grid.at(x, y);
    if (full) rows.push_back(y);
  }
  return rows;
}

TextGrid Render(std::string_view text, const FontSpec& font, int32_t width, int32_t height) {
  auto grid = RenderText(text, font, width, height);
  EXPECT_TRUE(grid) << LastFailure().ToString();
  return grid.value_or(TextGrid{});
}

TEST(RenderTextTest, DigitsFillTheirCellFromTheTopLeftAndNothingBeyond) {
  const TextGrid cell = Render("42", Song(12), 12, 12);
  ASSERT_EQ(cell.width, 12);
  ASSERT_EQ(cell.height, 12);
  ASSERT_EQ(cell.lit.size(), 144u);
  EXPECT_GT(LitCount(cell), 10);
  EXPECT_EQ(Render("42", Song(12), 12, 12).lit, cell.lit) << "rendering is not repeatable";

  // In a larger grid the same glyphs stay in the 12 x 12 cell at the
  // top-left: the cell's top is the grid's top, and a larger grid cuts
  // nothing off and moves nothing.
  const TextGrid roomy = Render("42", Song(12), 40, 30);
  const LitBox box = BoxOf(roomy);
  EXPECT_LE(box.right, 12);
  EXPECT_LE(box.bottom, 12);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x)
      EXPECT_EQ(roomy.at(x, y), cell.at(x, y)) << "at " << x << ", " << y;
}

TEST(RenderTextTest, LongerTextsReachFurtherRight) {
  const LitBox two = BoxOf(Render("42", Song(12), 80, 12));
  const LitBox four = BoxOf(Render("4242", Song(12), 80, 12));
  const LitBox chinese = BoxOf(Render("金币", Song(12), 80, 12));
  EXPECT_GT(four.right, two.right + 6);
  // A Chinese character takes a square, a digit half of one.
  EXPECT_GT(chinese.right, two.right);
  EXPECT_LE(chinese.right, 24);
}

TEST(RenderTextTest, NothingToDrawLeavesTheCellUnlit) {
  for (const char* text : {"", " ", "   "}) {
    SCOPED_TRACE(text);
    const TextGrid cell = Render(text, Song(12), 18, 12);
    EXPECT_EQ(cell.width, 18);
    EXPECT_EQ(cell.height, 12);
    EXPECT_EQ(LitCount(cell), 0);
  }
  const TextGrid none = Render("42", Song(12), 0, 0);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.lit.empty());
}

TEST(RenderTextTest, CellsOutsideTheLimitsAreRefusedWithAReason) {
  const struct {
    int32_t width, height;
  } cells[] = {{-1, 12},  {12, -1},     {INT32_MIN, INT32_MIN}, {4097, 1},
               {1, 4097}, {4096, 4096}, {INT32_MAX, INT32_MAX}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(std::to_string(cell.width) + " x " + std::to_string(cell.height));
    ClearLastFailure();
    EXPECT_FALSE(RenderText("42", Song(12), cell.width, cell.height));
    EXPECT_EQ(LastFailure().call, "RenderText");
  }
  EXPECT_TRUE(RenderText("42", Song(12), 4096, 8));
}

TEST(RenderTextTest, StyleFlagsChangeTheGlyphs) {
  const TextGrid regular = Render("金币 123", Song(12), 48, 12);
  FontSpec bold = Song(12);
  bold.weight = 700;
  const TextGrid heavy = Render("金币 123", bold, 48, 12);
  EXPECT_GT(LitCount(heavy), LitCount(regular));

  FontSpec italic = Song(12);
  italic.italic = true;
  EXPECT_NE(Render("金币 123", italic, 48, 12).lit, regular.lit);
}

// Spaces draw nothing, so the lines are all there is: each a row lit from the
// text's start across its advance (four spaces reach past 24 pixels at this
// size), the underline below the strike-out.
TEST(RenderTextTest, UnderlineAndStrikeOutAreLinesAcrossTheText) {
  FontSpec underlined = Song(16), struck = Song(16), both = Song(16);
  underlined.underline = true;
  struck.strikeOut = true;
  both.underline = both.strikeOut = true;
  const auto under = FullRows(Render("    ", underlined, 32, 16), 24);
  const auto through = FullRows(Render("    ", struck, 32, 16), 24);
  ASSERT_FALSE(under.empty());
  ASSERT_FALSE(through.empty());
  EXPECT_GT(under.front(), through.back());
  EXPECT_GE(under.front(), 16 / 2) << "the underline belongs below the middle";

  auto expected = under;
  expected.insert(expected.end(), through.begin(), through.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FullRows(Render("    ", both, 32, 16), 24), expected);
  EXPECT_TRUE(FullRows(Render("    ", Song(16), 32, 16), 24).empty());
}

// A positive height is the whole cell, ascent and descent; a negative one the
// character's own height, which leaves the glyphs larger.
TEST(RenderTextTest, NegativeHeightIsTheCharacterHeight) {
  const TextGrid cell = Render("金", Song(24), 40, 40);
  const TextGrid em = Render("金", Song(-24), 40, 40);
  EXPECT_NE(cell.lit, em.lit);
  EXPECT_GE(BoxOf(em).height(), BoxOf(cell).height());
  EXPECT_LE(BoxOf(cell).bottom, 24);
}

// The fall-back is kept, and said once to whoever keeps a log; the face the
// system has is said nothing of.
TEST(RenderTextTest, AnUnknownFaceIsDrawnInANearbyOneAndSaidOnce) {
  std::vector<std::string> notices;
  SetNoticeSink([&](std::string_view text) { notices.emplace_back(text); });
  FontSpec unknown = Song(12);
  unknown.face = "No Such Face 1234";
  EXPECT_GT(LitCount(Render("金币 123", unknown, 48, 12)), 20);
  EXPECT_GT(LitCount(Render("金币 456", unknown, 48, 12)), 20);
  Render("123", Song(12), 24, 12);
  SetNoticeSink({});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("font \"No Such Face 1234\" is not installed; text is drawn in \"", 0),
            0u)
      << notices[0];
}

TEST(TextCellWidthTest, HalfASquareForEachAsciiCharacter) {
  using platform::TextCellWidth;
  EXPECT_EQ(TextCellWidth("金币 123", 12), 48);
  EXPECT_EQ(TextCellWidth("abc", 12), 18);
  EXPECT_EQ(TextCellWidth("abc", -12), 18);
  EXPECT_EQ(TextCellWidth("", 12), 0);
  EXPECT_EQ(TextCellWidth("a", 13), 6);
  EXPECT_EQ(TextCellWidth("😀", 12), 12) << "a surrogate pair is one character";
}

// The resolution the display is set to: the screen_dpi test sets one that is
// not the default (Xft.dpi natively, LogPixels under Wine) and names it in
// YF_EXPECT_DPI; without it any plausible one passes.
TEST(ScreenDpiTest, IsWhatTheDisplayIsSetTo) {
  const int32_t dpi = platform::ScreenDpiY();
  if (const char* expected = std::getenv("YF_EXPECT_DPI")) {
    EXPECT_EQ(dpi, std::atoi(expected));
    return;
  }
  EXPECT_GE(dpi, 72);
  EXPECT_LE(dpi, 480);
}

}  // namespace
}  // namespace yunfan

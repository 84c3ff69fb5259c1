#include "tools/table-sim/table_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/table-sim/table_session.h"
#include "tools/table-sim/tests/synthetic_pictures.h"

namespace yunfan::table_sim {
namespace table_text_test {

const TextLabel& Find(const std::vector<TextLabel>& labels, LabelKind kind, int seat = -1) {
  for (const TextLabel& label : labels) {
    if (label.kind == kind && label.seat == seat) return label;
  }
  static const TextLabel none{};
  ADD_FAILURE() << "no label " << LabelKindName(kind) << " of seat " << seat;
  return none;
}

TEST(TableSimText, CounterAndChipsFollowTheRounds) {
  TableText endless(std::nullopt, std::nullopt);
  EXPECT_EQ(Find(endless.Labels(3), LabelKind::kRoundCounter).text, "3");

  TableText text(std::nullopt, 10);
  EXPECT_EQ(Find(text.Labels(1), LabelKind::kRoundCounter).text, "1/10");
  const TextLabel chips = Find(text.Labels(1), LabelKind::kChips, 0);
  EXPECT_EQ(chips.text, "金币 12345");
  EXPECT_EQ(chips.value, 12345);
  // The cell is the text's: five GBK bytes of "金币 " and five digits at 12
  // pixels, half a square a byte.
  EXPECT_EQ(chips.cell.width, 60);
  EXPECT_EQ(chips.cell.height, kTableTextHeight);

  bool moved = false;
  for (int round = 1; round <= 5; ++round) {
    const int64_t before = text.chips(0);
    text.CompleteRound(round);
    moved = moved || text.chips(0) != before;
    EXPECT_GE(text.chips(0), 0);
    EXPECT_EQ(Find(text.Labels(round + 1), LabelKind::kChips, 0).text,
              "金币 " + std::to_string(text.chips(0)));
  }
  EXPECT_TRUE(moved) << "the chips never changed";
  EXPECT_EQ(Find(text.Labels(6), LabelKind::kRoundCounter).text, "6/10");
}

TEST(TableSimText, SeededChipsRepeatAndDifferBySeed) {
  TableText a(7, std::nullopt), b(7, std::nullopt), c(8, std::nullopt);
  for (int round = 1; round <= 20; ++round) {
    a.CompleteRound(round);
    b.CompleteRound(round);
    c.CompleteRound(round);
  }
  bool differ = false;
  for (int seat = 0; seat < kSeatCount; ++seat) {
    EXPECT_EQ(a.chips(seat), b.chips(seat));
    differ = differ || a.chips(seat) != c.chips(seat);
  }
  EXPECT_TRUE(differ);
}

// A painter that lights the first column of every cell, enough to see where
// and in which colour the session draws a label.
TextGrid FirstColumnLit(std::string_view utf8) {
  TextGrid grid = TextGrid::Blank(static_cast<int32_t>(utf8.size()) * 6, kTableTextHeight);
  for (int32_t y = 0; y < grid.height; ++y) grid.lit[static_cast<std::size_t>(y * grid.width)] = 1;
  return grid;
}

TEST(TableSimText, SessionDrawsClearLabelsInTheirColourAndLogsThem) {
  const testing::SyntheticPictures synthetic;
  std::vector<std::string> lines;
  Options options;
  options.mode = Mode::kFive;
  options.rounds = 10;
  std::string error;
  auto session = TableSession::Start(
      options, synthetic.Decoded(), [&](const std::string& line) { lines.push_back(line); }, error,
      [](std::string_view utf8) { return std::optional<TextGrid>(FirstColumnLit(utf8)); });
  ASSERT_TRUE(session) << error;

  int drawn = 0;
  for (const TextLabel& label : session->labels()) {
    SCOPED_TRACE(label.text);
    if (!label.drawn) continue;
    ++drawn;
    const uint8_t* lit = session->frame().row(label.cell.y) + 4 * label.cell.x;
    const uint8_t* unlit = lit + 4;
    EXPECT_EQ(std::memcmp(lit, label.colour.data(), 3), 0);
    EXPECT_NE(std::memcmp(unlit, label.colour.data(), 3), 0);
    EXPECT_NE(lines.back().find(R"("text":)" + JsonString(label.text)), std::string::npos);
  }
  // The fixed layout keeps the far seats and the counter clear.
  EXPECT_GE(drawn, 5);
  EXPECT_TRUE(Find(session->labels(), LabelKind::kRoundCounter).drawn);
  EXPECT_TRUE(Find(session->labels(), LabelKind::kChips, 2).drawn);
}

TEST(TableSimText, PicturesHideTheirSeatsText) {
  const testing::SyntheticPictures synthetic;
  const PictureSet pictures = synthetic.Decoded();
  const Size hint = pictures.size(Button::kHint);
  const std::vector<PlacedButton> shown{{Button::kHint, Rect{220, 52, hint.width, hint.height}}};
  TableText text(std::nullopt, std::nullopt);
  for (const TextLabel& label : text.Labels(1)) {
    const bool onCoveredSeat = label.seat == 2;
    EXPECT_EQ(TextIsClear(label, shown), !onCoveredSeat) << label.text;
  }
}

}  // namespace
}  // namespace yunfan::table_sim

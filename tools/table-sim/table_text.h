#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_grid.h"
#include "tools/table-sim/table_layout.h"

namespace yunfan::table_sim {

// Renders a text into its cell at the table's font (cell height
// kTableTextHeight): what the window code hands the session, so that the
// table's words come from the same renderer as the ones the readers look for.
// std::nullopt when the text cannot be rendered; it is then not drawn.
using TextPainter = std::function<std::optional<TextGrid>(std::string_view utf8)>;

// The table's text is 9 points at the usual 96 dots per inch.
inline constexpr int kTableTextPoints = 9;
inline constexpr int kTableTextHeight = 12;

// The table's font (the default Song face, 9 points, not bold) through the
// platform's text renderer.
TextPainter TableFontPainter();

inline constexpr int kSeatCount = 5;

// What a label says.
enum class LabelKind { kRoundCounter, kSeatName, kChips };
std::string_view LabelKindName(LabelKind kind);  // "counter", "name", "chips"

// One line of text on the table: its cell (where the glyphs are drawn from,
// kTableTextHeight high and as wide as the text's cell) and its colour as
// blue, green, red.
struct TextLabel {
  LabelKind kind;
  int seat = -1;  // -1 for the round counter
  std::string text;
  Rect cell;
  std::array<uint8_t, 3> colour;
  int64_t value = 0;   // the chip count of a kChips label
  bool drawn = false;  // whether the frame shows it (pictures may hide a plate)
};

// The words and numbers the table shows as the game goes on: a name plate on
// each seat with the player's name and chip count ("金币 12345"), and the
// round counter ("3/10", or just "3" when the table plays on without end).
class TableText {
 public:
  TableText(std::optional<uint64_t> seed, std::optional<int> roundsWanted);

  // Settles the chips of a finished round; `round` counts from 1.
  void CompleteRound(int round);

  std::vector<TextLabel> Labels(int round) const;
  int64_t chips(int seat) const { return chips_[static_cast<std::size_t>(seat)]; }

 private:
  std::optional<uint64_t> seed_;
  std::optional<int> roundsWanted_;
  std::array<int64_t, kSeatCount> chips_;
};

}  // namespace yunfan::table_sim

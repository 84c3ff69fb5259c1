#include "tools/table-sim/table_text.h"

#include <algorithm>

#include "platform/text.h"
#include "vision/text_style.h"

namespace yunfan::table_sim {
namespace {

using Colour = std::array<uint8_t, 3>;

// Blue, green, red. Each differs from the seat and the felt in the 8-bit
// palette as well, so the readers tell the glyphs from what is behind them.
constexpr Colour kNameColour{0xFF, 0xFF, 0xFF};
constexpr Colour kChipsColour{0x00, 0xD7, 0xFF};
constexpr Colour kCounterColour{0x99, 0xEE, 0xFF};

// No digits in the names: a reader given a whole name plate reads the chips.
constexpr std::array<std::string_view, kSeatCount> kNames{"我", "南风", "西门", "北斗", "东篱"};
constexpr std::array<int64_t, kSeatCount> kStartingChips{12345, 8800, 15000, 6600, 20480};

// The two lines of a name plate, from its top-left corner.
constexpr int kPlateInset = 4;
constexpr int kNameLine = 2;
constexpr int kChipsLine = 16;

// The round counter sits between the two far seats.
constexpr int kCounterCentre = kFrameWidth / 2;
constexpr int kCounterTop = 28;

TextLabel Label(LabelKind kind, int seat, std::string text, int x, int y, const Colour& colour) {
  const Rect cell{x, y, platform::TextCellWidth(text, kTableTextHeight), kTableTextHeight};
  return TextLabel{kind, seat, std::move(text), cell, colour};
}

}  // namespace

TextPainter TableFontPainter() {
  return [](std::string_view utf8) {
    const TextStyle style =
        StyleFromValues(utf8, 0, kTableTextPoints, false, false, false, false, "");
    return platform::RenderText(utf8, FontSpecOf(style, kTableTextHeight),
                                platform::TextCellWidth(utf8, kTableTextHeight), kTableTextHeight);
  };
}

std::string_view LabelKindName(LabelKind kind) {
  switch (kind) {
    case LabelKind::kRoundCounter:
      return "counter";
    case LabelKind::kSeatName:
      return "name";
    case LabelKind::kChips:
      return "chips";
  }
  return "?";
}

TableText::TableText(std::optional<uint64_t> seed, std::optional<int> roundsWanted)
    : seed_(seed), roundsWanted_(roundsWanted), chips_(kStartingChips) {}

void TableText::CompleteRound(int round) {
  for (int seat = 0; seat < kSeatCount; ++seat) {
    const uint64_t draw =
        seed_ ? MixKey(*seed_, static_cast<uint64_t>(round), static_cast<uint64_t>(seat) + 1)
              : static_cast<uint64_t>(round * 7 + seat * 3);
    // -500 to +500 in steps of 50, never below nothing.
    const int64_t change = (static_cast<int64_t>(draw % 21) - 10) * 50;
    int64_t& chips = chips_[static_cast<std::size_t>(seat)];
    chips = std::max<int64_t>(0, chips + change);
  }
}

std::vector<TextLabel> TableText::Labels(int round) const {
  std::vector<TextLabel> labels;
  std::string counter = std::to_string(round);
  if (roundsWanted_) {
    // Appended piece by piece: GCC 12 warns wrongly of an overlapping copy in
    // "/" + std::to_string(...) once inlined.
    counter += '/';
    counter += std::to_string(*roundsWanted_);
  }
  const int counterWidth = platform::TextCellWidth(counter, kTableTextHeight);
  labels.push_back(Label(LabelKind::kRoundCounter, -1, std::move(counter),
                         kCounterCentre - counterWidth / 2, kCounterTop, kCounterColour));
  for (int seat = 0; seat < kSeatCount; ++seat) {
    const Rect& plate = kSeats[static_cast<std::size_t>(seat)];
    const int64_t chips = chips_[static_cast<std::size_t>(seat)];
    labels.push_back(Label(LabelKind::kSeatName, seat,
                           std::string(kNames[static_cast<std::size_t>(seat)]),
                           plate.x + kPlateInset, plate.y + kNameLine, kNameColour));
    labels.push_back(Label(LabelKind::kChips, seat, "金币 " + std::to_string(chips),
                           plate.x + kPlateInset, plate.y + kChipsLine, kChipsColour));
    labels.back().value = chips;
  }
  return labels;
}

}  // namespace yunfan::table_sim

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/table-sim/mouse_message.h"
#include "tools/table-sim/options.h"
#include "tools/table-sim/table_game.h"
#include "tools/table-sim/table_layout.h"
#include "tools/table-sim/table_text.h"

namespace yunfan::table_sim {

// A button on screen: which one and its rectangle in game-frame client
// coordinates.
struct PlacedButton {
  Button button;
  Rect rect;
};

// The log is one JSON object a line (no newline in the returned strings), so
// that a test can follow the table with a line reader.
std::string MouseLine(const MouseMessage& message, std::optional<Button> hit);
// A phase line also says what the table's text reads now and where: each
// label's text, cell and whether the frame draws it.
std::string PhaseLine(Phase phase, int round, std::span<const PlacedButton> shown,
                      std::span<const TextLabel> labels = {});
// The process id is the one the window system gives the window's owner; the
// skin, the scale in percent, the glow and the noise say how the frame is
// drawn.
std::string ReadyLine(Mode mode, uint64_t window, uint32_t process, Skin skin, int scalePercent,
                      bool glow = false, int noise = 0);
std::string ExitLine(int rounds);

// `text` as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

}  // namespace yunfan::table_sim

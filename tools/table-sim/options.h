#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/table-sim/table_game.h"

namespace yunfan::table_sim {

// Near-miss windows for testing window locators: each breaks exactly one of
// the marks a locator goes by, while the table plays on as usual.
enum class Decoy {
  kNone,
  kNoTrailingSpace,      // the five-player title without its trailing space
  kNoGameFrame,          // the game frame's title is off by one character
  kGrandchildGameFrame,  // the game frame sits inside a panel, not the table
};

// How the buttons are drawn: the art the bot carries, or other art of the same
// size in the same places, as a client update would bring.
enum class Skin { kClassic, kAlt };
std::string_view SkinName(Skin skin);  // "classic", "alt"

// The stretch a DPI-unaware client gets from the system, in percent.
inline constexpr int kMinScalePercent = 100;
inline constexpr int kMaxScalePercent = 200;

// The most --noise moves a channel of a button pixel.
inline constexpr int kMaxNoiseAmount = 64;

struct Options {
  Mode mode = Mode::kFive;
  std::optional<uint64_t> seed;
  std::optional<std::string> logPath;  // UTF-8; standard output when absent
  std::optional<int> rounds;           // run until the window closes when absent
  // Blue, green, red, the byte order of the frame image; the usual felt when
  // absent.
  std::optional<std::array<uint8_t, 3>> felt;
  Decoy decoy = Decoy::kNone;
  std::optional<Skin> skin;         // kClassic when absent
  std::optional<int> scalePercent;  // 100 when absent
  bool glow = false;                // the shown buttons' edges pulse
  std::optional<int> noise;         // per channel and frame; 0 when absent
};

enum class ParseOutcome { kRun, kHelp, kVersion, kError };

struct ParsedArguments {
  ParseOutcome outcome = ParseOutcome::kError;
  Options options;
  std::string error;  // one line, without a newline, for kError
};

// Reads the command line without the program name. Accepts "--name value" and
// "--name=value" (--glow stands alone); --mode is required; each option at
// most once.
ParsedArguments ParseArguments(std::span<const std::string> arguments);

// The --help text, ending in a newline.
std::string_view UsageText();

// What table-sim's main does with its command line: prints the help (exit
// code 0) or the error (2), or else returns what `run` returns.
int RunCommandLine(std::span<const std::string> arguments,
                   const std::function<int(const Options&)>& run);

}  // namespace yunfan::table_sim

/*
 * Parses the command line into Options and acts on the outcome: help, version and errors are
 * printed here, while a valid line is handed to the caller's run function. ParseArguments walks
 * the arguments once, splitting each into a name and an optional inline value, and passes the pair
 * to ApplyOption, which checks and stores it. Those storing helpers report through a string, where
 * empty means success, and the first message ends the parse. Repeats are detected from what
 * Options already holds, except for the mode, which needs a flag of its own.
 */
#include "tools/table-sim/options.h"

#include <charconv>
#include <cstdio>

#include "core/version.h"

namespace yunfan::table_sim {
namespace {

// More rounds than any test or demo could sit through, small enough to count
// in an int.
constexpr uint64_t kMaxRounds = 1'000'000'000;

// Both views point into the argument's own characters, so that string must outlive the Flag. An
// absent inlineValue ("--log") differs from an empty one ("--log="): only the first lets the
// parser take the next argument as the value.
struct Flag {
  std::string_view name;
  std::optional<std::string_view> inlineValue;
};

// Only the first '=' splits, so a value may contain more of them: "--log=a=b" gives "--log" and
// "a=b".
Flag SplitFlag(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return Flag{argument, std::nullopt};
  return Flag{argument.substr(0, equals), argument.substr(equals + 1)};
}

// Accepts decimal digits and nothing else. from_chars skips no spaces and takes no sign for an
// unsigned type, a number above 64 bits sets the error, and the stop check refuses a tail as in
// "12x".
std::optional<uint64_t> ParseUnsigned(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<Mode> ParseMode(std::string_view text) {
  if (text == "five") return Mode::kFive;
  if (text == "tongbi") return Mode::kTongbi;
  if (text == "gallery") return Mode::kGallery;
  return std::nullopt;
}

// Gives -1 for a character that is no hex digit, which callers must test before doing arithmetic
// with it.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly "RRGGBB", as colours are written in tests and pickers; no "#" or
// "0x", so that a typo cannot pass as some other colour.
std::optional<std::array<uint8_t, 3>> ParseHexColour(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  std::array<uint8_t, 3> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    rgb[i] = static_cast<uint8_t>(high * 16 + low);
  }
  // The text is red first but the result is blue first, so the bytes are reversed: "FF8000" is
  // read as 255, 128, 0 and returned as 0, 128, 255.
  return std::array<uint8_t, 3>{rgb[2], rgb[1], rgb[0]};
}

std::optional<Decoy> ParseDecoy(std::string_view text) {
  if (text == "no-trailing-space") return Decoy::kNoTrailingSpace;
  if (text == "no-game-frame") return Decoy::kNoGameFrame;
  if (text == "grandchild-game-frame") return Decoy::kGrandchildGameFrame;
  return std::nullopt;
}

std::optional<Skin> ParseSkin(std::string_view text) {
  if (text == "classic") return Skin::kClassic;
  if (text == "alt") return Skin::kAlt;
  return std::nullopt;
}

// Lists the options that take a value and must stay in step with ApplyOption, which returns
// success for a name it has no branch for; a name added only here would be accepted and its value
// dropped. The switches --glow, --help and --version are handled before this check.
bool IsKnownOption(std::string_view name) {
  return name == "--mode" || name == "--seed" || name == "--log" || name == "--rounds" ||
         name == "--felt" || name == "--decoy" || name == "--skin" || name == "--scale" ||
         name == "--noise";
}

// Returns default options with the message, so values stored before the error never reach the
// caller.
ParsedArguments Failure(std::string message) {
  return ParsedArguments{ParseOutcome::kError, {}, std::move(message)};
}

// The value is checked before the repeat, so a malformed second --felt is reported as malformed,
// not as given twice. The other value options keep the same order.
std::string ApplyFelt(std::string_view value, Options& options) {
  const std::optional<std::array<uint8_t, 3>> felt = ParseHexColour(value);
  if (!felt) return "--felt needs six hex digits RRGGBB, not '" + std::string(value) + "'";
  if (options.felt) return "--felt given twice";
  options.felt = *felt;
  return {};
}

std::string ApplyDecoy(std::string_view value, Options& options) {
  const std::optional<Decoy> decoy = ParseDecoy(value);
  if (!decoy) {
    return "--decoy must be no-trailing-space, no-game-frame or grandchild-game-frame, not '" +
           std::string(value) + "'";
  }
  // Every decoy that parses differs from kNone, so kNone means not yet given.
  if (options.decoy != Decoy::kNone) return "--decoy given twice";
  options.decoy = *decoy;
  return {};
}

std::string ApplySkin(std::string_view value, Options& options) {
  const std::optional<Skin> skin = ParseSkin(value);
  if (!skin) return "--skin must be classic or alt, not '" + std::string(value) + "'";
  // Because the field is optional, an explicit "classic" is distinct from no --skin at all, and
  // giving it twice is still caught.
  if (options.skin) return "--skin given twice";
  options.skin = *skin;
  return {};
}

std::string ApplyScale(std::string_view value, Options& options) {
  const std::optional<uint64_t> percent = ParseUnsigned(value);
  // The range is tested on the 64-bit number, before the cast to int, so a huge value cannot wrap
  // into range. The message spells out 100 and 200 and has to change along with the constants.
  if (!percent || *percent < kMinScalePercent || *percent > kMaxScalePercent) {
    return "--scale needs a percentage from 100 to 200, not '" + std::string(value) + "'";
  }
  if (options.scalePercent) return "--scale given twice";
  options.scalePercent = static_cast<int>(*percent);
  return {};
}

std::string ApplyNoise(std::string_view value, Options& options) {
  const std::optional<uint64_t> amount = ParseUnsigned(value);
  // Zero passes and is stored, so "--noise 0" counts as given and a second --noise is refused.
  if (!amount || *amount > kMaxNoiseAmount) {
    return "--noise needs a number from 0 to " + std::to_string(kMaxNoiseAmount) + ", not '" +
           std::string(value) + "'";
  }
  if (options.noise) return "--noise given twice";
  options.noise = static_cast<int>(*amount);
  return {};
}

// A switch: present or not, with no value of its own.
std::string ApplyGlow(const Flag& flag, Options& options) {
  if (flag.inlineValue)
    return "--glow takes no value, not '" + std::string(*flag.inlineValue) + "'";
  if (options.glow) return "--glow given twice";
  options.glow = true;
  return {};
}

// Stores one option's value; returns an error message or an empty string.
std::string ApplyOption(std::string_view name, std::string_view value, Options& options,
                        bool& haveMode) {
  if (name == "--mode") {
    const std::optional<Mode> mode = ParseMode(value);
    if (!mode) return "--mode must be five, tongbi or gallery, not '" + std::string(value) + "'";
    // options.mode starts as kFive and so cannot show whether the user chose it; haveMode records
    // that, both for this check and for the required-mode check after the loop.
    if (haveMode) return "--mode given twice";
    options.mode = *mode;
    haveMode = true;
  } else if (name == "--seed") {
    const std::optional<uint64_t> seed = ParseUnsigned(value);
    if (!seed) return "--seed needs an unsigned decimal number, not '" + std::string(value) + "'";
    if (options.seed) return "--seed given twice";
    options.seed = *seed;
  } else if (name == "--log") {
    // An empty value can come from "--log=" or from an empty argument after "--log".
    if (value.empty()) return "--log needs a file name";
    if (options.logPath) return "--log given twice";
    options.logPath = std::string(value);
  } else if (name == "--rounds") {
    const std::optional<uint64_t> rounds = ParseUnsigned(value);
    if (!rounds || *rounds == 0 || *rounds > kMaxRounds) {
      return "--rounds needs a number from 1 to 1000000000, not '" + std::string(value) + "'";
    }
    if (options.rounds) return "--rounds given twice";
    options.rounds = static_cast<int>(*rounds);
  } else if (name == "--felt") {
    return ApplyFelt(value, options);
  } else if (name == "--decoy") {
    return ApplyDecoy(value, options);
  } else if (name == "--skin") {
    return ApplySkin(value, options);
  } else if (name == "--scale") {
    return ApplyScale(value, options);
  } else if (name == "--noise") {
    return ApplyNoise(value, options);
  }
  // Reached after the branches that store their value directly; the empty string reports success.
  return {};
}

}  // namespace

std::string_view SkinName(Skin skin) { return skin == Skin::kAlt ? "alt" : "classic"; }

// Arguments are handled left to right and the first decisive one wins: "--help --bogus" shows the
// help, while "--bogus --help" is an error.
ParsedArguments ParseArguments(std::span<const std::string> arguments) {
  Options options;
  bool haveMode = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Flag flag = SplitFlag(arguments[i]);
    // With a value attached, as in "--help=x", this does not match, and the argument ends up
    // reported as unknown.
    if (flag.name == "--help" && !flag.inlineValue) {
      return ParsedArguments{ParseOutcome::kHelp, {}, {}};
    }
    if (flag.name == "--version" && !flag.inlineValue) {
      return ParsedArguments{ParseOutcome::kVersion, {}, {}};
    }
    // Has to come before the value lookup below, which would otherwise swallow the argument after
    // --glow.
    if (flag.name == "--glow") {
      std::string error = ApplyGlow(flag, options);
      if (!error.empty()) return Failure(std::move(error));
      continue;
    }
    if (!IsKnownOption(flag.name)) {
      return Failure("unknown argument '" + std::string(arguments[i]) + "' (see --help)");
    }
    std::string_view value;
    if (flag.inlineValue) {
      value = *flag.inlineValue;
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as the value whatever it looks like, so "--log --glow" names a
      // file "--glow". Advancing i keeps the loop from reading it again as an option.
      value = arguments[++i];
    } else {
      return Failure(std::string(flag.name) + " needs a value");
    }
    std::string error = ApplyOption(flag.name, value, options, haveMode);
    if (!error.empty()) return Failure(std::move(error));
  }
  // Checked only after the loop, so --help and --version work without a mode.
  if (!haveMode) return Failure("--mode five|tongbi|gallery is required (see --help)");
  return ParsedArguments{ParseOutcome::kRun, std::move(options), {}};
}

// The names, ranges and defaults are typed out by hand, so a change to a parser or a limit
// constant needs the same change here.
std::string_view UsageText() {
  return "usage: table-sim --mode five|tongbi|gallery [--seed N] [--log FILE]\n"
         "                 [--rounds N] [--felt RRGGBB] [--decoy KIND]\n"
         "                 [--skin classic|alt] [--scale PERCENT] [--glow]\n"
         "                 [--noise N]\n"
         "\n"
         "A stand-in card table: a window whose game frame shows the table's\n"
         "buttons and moves on when one is clicked.\n"
         "\n"
         "  --mode five|tongbi|gallery\n"
         "                      five-player table, tongbi table, or a gallery:\n"
         "                      the five-player window showing all fifteen\n"
         "                      button pictures at once in one \"gallery\" phase;\n"
         "                      its clicks are logged but change nothing\n"
         "  --seed N            move the buttons and vary the rounds, reproducibly\n"
         "  --log FILE          write the JSON event lines to FILE (default: stdout)\n"
         "  --rounds N          exit after N completed rounds (no effect on a\n"
         "                      gallery, which never completes one)\n"
         "  --felt RRGGBB       the table's background colour, six hex digits\n"
         "  --decoy KIND        a near-miss window for testing window finders:\n"
         "                        no-trailing-space      five-player title without\n"
         "                                               its trailing space\n"
         "                        no-game-frame          game frame title with an X\n"
         "                                               appended\n"
         "                        grandchild-game-frame  game frame inside a\n"
         "                                               TABLE_PANEL child\n"
         "  --skin classic|alt  the buttons' art: classic is the pictures the bot\n"
         "                      carries; alt is other colours and lettering of\n"
         "                      the same size in the same places, so that no\n"
         "                      carried picture is found (default: classic)\n"
         "  --scale PERCENT     draw the game frame PERCENT/100 times larger,\n"
         "                      smoothed, as the system stretches a DPI-unaware\n"
         "                      program; 100 to 200 (default: 100). The log gives\n"
         "                      rectangles and takes clicks in the larger frame\n"
         "  --glow              the shown buttons' edges brighten and dim once a\n"
         "                      second: a band 3 pixels deep, each channel up to\n"
         "                      24 brighter along an edge and 40 at a corner\n"
         "  --noise N           every frame, move each channel of each button\n"
         "                      pixel by a random amount from -N to N, as a\n"
         "                      video stream does; 0 to 64 (default: 0); the\n"
         "                      same --seed gives the same frames\n"
         "                      With --glow or --noise a new frame is shown ten\n"
         "                      times a second; the buttons stay where the log\n"
         "                      says and are clicked there\n"
         "  --help              show this text\n"
         "  --version           show the version\n";
}

// run is called only for a valid command line, and its result is returned unchanged. The Options
// it receives belong to this call's local result, so run must copy whatever it needs after
// returning.
int RunCommandLine(std::span<const std::string> arguments,
                   const std::function<int(const Options&)>& run) {
  const ParsedArguments parsed = ParseArguments(arguments);
  switch (parsed.outcome) {
    case ParseOutcome::kHelp:
      // A string_view does not promise a terminating null, so the length is passed explicitly.
      std::fwrite(UsageText().data(), 1, UsageText().size(), stdout);
      return 0;
    case ParseOutcome::kVersion:
      std::printf("table-sim %s\n", kVersion);
      return 0;
    case ParseOutcome::kError:
      std::fprintf(stderr, "table-sim: %s\n", parsed.error.c_str());
      return 2;
    case ParseOutcome::kRun:
      break;
  }
  return run(parsed.options);
}

}  // namespace yunfan::table_sim

/*
 * Drives the command-line parser with argument lists and compares the outcome, the stored options
 * and the error text. Accepted lists must end in kRun with each value in its field, and an option
 * left out must stay distinguishable from one given as zero. Refused lists must end in kError with
 * a message on a single line. Limits are tested from both sides, the accepted ends in the tests of
 * each option and many of the values just beyond them in the last test.
 */
#include "tools/table-sim/options.h"

#include <gtest/gtest.h>

#include <utility>

namespace yunfan::table_sim {
namespace options_test {

// Takes the vector by value so that a test can pass a plain brace list of strings.
ParsedArguments Parse(std::vector<std::string> arguments) { return ParseArguments(arguments); }

TEST(TableSimOptions, AcceptsEveryOptionInBothSpellings) {
  // The seed is 2^64 - 1, the highest that fits in 64 bits; one more is refused in the last test.
  // The space in the log path must survive, since an argument is one value however many words it
  // holds.
  const ParsedArguments spaced = Parse({"--mode", "tongbi", "--seed", "18446744073709551615",
                                        "--log", "/tmp/a b.log", "--rounds", "3"});
  ASSERT_EQ(spaced.outcome, ParseOutcome::kRun) << spaced.error;
  EXPECT_EQ(spaced.options.mode, Mode::kTongbi);
  EXPECT_EQ(spaced.options.seed, 18446744073709551615ull);
  EXPECT_EQ(spaced.options.logPath, "/tmp/a b.log");
  EXPECT_EQ(spaced.options.rounds, 3);

  // The same options in another order, with the lowest values allowed: 0 is a real seed, while
  // rounds start at 1.
  const ParsedArguments joined = Parse({"--rounds=1", "--mode=five", "--seed=0"});
  ASSERT_EQ(joined.outcome, ParseOutcome::kRun) << joined.error;
  EXPECT_EQ(joined.options.mode, Mode::kFive);
  EXPECT_EQ(joined.options.seed, 0u);
  EXPECT_FALSE(joined.options.logPath);
  EXPECT_EQ(joined.options.rounds, 1);

  const ParsedArguments bare = Parse({"--mode", "five"});
  ASSERT_EQ(bare.outcome, ParseOutcome::kRun);
  // Options that were not given stay empty instead of taking a default here, so the code that
  // reads them can tell "not given" from a given 0 or 100.
  EXPECT_FALSE(bare.options.seed);
  EXPECT_FALSE(bare.options.rounds);
  EXPECT_FALSE(bare.options.felt);
  EXPECT_EQ(bare.options.decoy, Decoy::kNone);
  EXPECT_FALSE(bare.options.skin);
  EXPECT_FALSE(bare.options.scalePercent);
  EXPECT_FALSE(bare.options.glow);
  EXPECT_FALSE(bare.options.noise);
}

TEST(TableSimOptions, SkinAndScaleInBothSpellings) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<Skin> skin;
    std::optional<int> scale;
  };
  // 100 and 200 are both inside the range, and 133 shows that a scale need not be a round step.
  // What a case doesn't give must stay nullopt, so skin and scale can't set each other.
  const std::vector<Case> cases{
      {{"--mode", "five", "--skin", "alt"}, Skin::kAlt, std::nullopt},
      {{"--skin=classic", "--mode=five"}, Skin::kClassic, std::nullopt},
      {{"--mode", "five", "--scale", "125"}, std::nullopt, 125},
      {{"--mode", "five", "--scale=100"}, std::nullopt, 100},
      {{"--mode", "five", "--scale", "200"}, std::nullopt, 200},
      {{"--scale", "133", "--mode", "gallery", "--skin", "alt"}, Skin::kAlt, 133},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = Parse(c.arguments);
    ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.error;
    EXPECT_EQ(parsed.options.skin, c.skin) << c.arguments[1];
    EXPECT_EQ(parsed.options.scalePercent, c.scale) << c.arguments[1];
  }
  EXPECT_EQ(SkinName(Skin::kClassic), "classic");
  EXPECT_EQ(SkinName(Skin::kAlt), "alt");
}

TEST(TableSimOptions, GlowStandsAloneAndNoiseTakesZeroToSixtyFour) {
  struct Case {
    std::vector<std::string> arguments;
    bool glow;
    std::optional<int> noise;
  };
  // A noise of 0 is stored as 0, not as nothing. The two --glow cases followed by another option
  // also prove that the flag doesn't swallow the next argument as its value.
  const std::vector<Case> cases{
      {{"--mode", "five"}, false, std::nullopt},
      {{"--mode", "five", "--glow"}, true, std::nullopt},
      {{"--glow", "--mode", "tongbi"}, true, std::nullopt},
      {{"--mode", "five", "--noise", "0"}, false, 0},
      {{"--mode", "five", "--noise=12"}, false, 12},
      {{"--mode", "five", "--noise", "64"}, false, 64},
      {{"--noise", "1", "--glow", "--mode=gallery", "--skin", "alt", "--scale", "150"}, true, 1},
  };
  for (const Case& c : cases) {
    // Brackets around each argument make empty ones and stray spaces visible in a failure, as in
    // [--noise][12 ].
    std::string joined;
    for (const auto& a : c.arguments) joined += "[" + a + "]";
    const ParsedArguments parsed = Parse(c.arguments);
    ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << joined << ": " << parsed.error;
    EXPECT_EQ(parsed.options.glow, c.glow) << joined;
    EXPECT_EQ(parsed.options.noise, c.noise) << joined;
  }
  // Combined with the others, each keeps its value.
  const ParsedArguments all = Parse({"--mode", "gallery", "--glow", "--skin", "alt", "--scale",
                                     "125", "--noise", "12", "--seed", "4"});
  ASSERT_EQ(all.outcome, ParseOutcome::kRun) << all.error;
  EXPECT_EQ(all.options.skin, Skin::kAlt);
  EXPECT_EQ(all.options.scalePercent, 125);
  EXPECT_EQ(all.options.seed, 4u);

  // The message names the option and what it takes.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad{
      {{"--mode", "five", "--glow=1"}, "--glow takes no value, not '1'"},
      {{"--mode", "five", "--glow="}, "--glow takes no value, not ''"},
      {{"--mode", "five", "--glow", "--glow"}, "--glow given twice"},
      {{"--mode", "five", "--noise"}, "--noise needs a value"},
      {{"--mode", "five", "--noise", "65"}, "--noise needs a number from 0 to 64, not '65'"},
      {{"--mode", "five", "--noise", "-1"}, "--noise needs a number from 0 to 64, not '-1'"},
      {{"--mode", "five", "--noise", ""}, "--noise needs a number from 0 to 64, not ''"},
      {{"--mode", "five", "--noise", "1.5"}, "--noise needs a number from 0 to 64, not '1.5'"},
      {{"--mode", "five", "--noise", "12 "}, "--noise needs a number from 0 to 64, not '12 '"},
      {{"--mode", "five", "--noise", "18446744073709551628"},
       "--noise needs a number from 0 to 64, not '18446744073709551628'"},
      {{"--mode", "five", "--noise", "3", "--noise", "3"}, "--noise given twice"},
      {{"--glow", "--noise", "3"}, "--mode five|tongbi|gallery is required (see --help)"},
  };
  // The whole message is compared, so a change of wording in the parser must be made here too. The
  // long noise value is 2^64 + 12: a parser that let it wrap would accept it as 12. The last list
  // is valid but for its missing mode, which is then what the message reports.
  for (const auto& [arguments, message] : bad) {
    const ParsedArguments parsed = Parse(arguments);
    EXPECT_EQ(parsed.outcome, ParseOutcome::kError) << message;
    EXPECT_EQ(parsed.error, message);
  }
}

TEST(TableSimOptions, EveryModeHasItsName) {
  const std::vector<std::pair<std::string, Mode>> cases{
      {"five", Mode::kFive},
      {"tongbi", Mode::kTongbi},
      {"gallery", Mode::kGallery},
  };
  for (const auto& [name, mode] : cases) {
    const ParsedArguments spaced = Parse({"--mode", name});
    ASSERT_EQ(spaced.outcome, ParseOutcome::kRun) << spaced.error;
    EXPECT_EQ(spaced.options.mode, mode) << name;
    EXPECT_EQ(Parse({"--mode=" + name}).options.mode, mode) << name;
    // ModeName must give back the very word the parser accepts, so the two tables can't drift
    // apart.
    EXPECT_EQ(ModeName(mode), name);
  }
}

TEST(TableSimOptions, FeltIsReadAsRedGreenBlueAndStoredAsBlueGreenRed) {
  struct Case {
    std::vector<std::string> arguments;
    std::array<uint8_t, 3> bgr;
  };
  // The bytes are turned round: 123456 is red 0x12, green 0x34, blue 0x56 and is stored as 56 34
  // 12. Hex digits may be of either case, even mixed.
  const std::vector<Case> cases{
      {{"--mode", "five", "--felt", "123456"}, {0x56, 0x34, 0x12}},
      {{"--felt=00ff7F", "--mode=tongbi"}, {0x7F, 0xFF, 0x00}},
      {{"--mode", "five", "--felt", "FFFFFF"}, {0xFF, 0xFF, 0xFF}},
      {{"--mode", "five", "--felt", "000000"}, {0x00, 0x00, 0x00}},
      {{"--mode", "five", "--felt", "aBcDeF"}, {0xEF, 0xCD, 0xAB}},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = Parse(c.arguments);
    ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.error;
    // An optional equals a plain array only when it holds one, so black (000000) passes only as a
    // chosen colour, not as an absent one.
    EXPECT_EQ(parsed.options.felt, c.bgr) << c.arguments.back();
  }
}

TEST(TableSimOptions, EveryDecoyHasItsName) {
  const std::vector<std::pair<std::string, Decoy>> cases{
      {"no-trailing-space", Decoy::kNoTrailingSpace},
      {"no-game-frame", Decoy::kNoGameFrame},
      {"grandchild-game-frame", Decoy::kGrandchildGameFrame},
  };
  // The option is tried before and after --mode, since order must not matter. Decoy::kNone has no
  // word of its own: "none" is refused in the last test, and leaving the option out is how to get
  // it.
  for (const auto& [name, decoy] : cases) {
    const ParsedArguments spaced = Parse({"--decoy", name, "--mode", "five"});
    ASSERT_EQ(spaced.outcome, ParseOutcome::kRun) << spaced.error;
    EXPECT_EQ(spaced.options.decoy, decoy) << name;
    EXPECT_EQ(Parse({"--mode=five", "--decoy=" + name}).options.decoy, decoy) << name;
  }
}

TEST(TableSimOptions, HelpAndVersionWinWhereverTheyStand) {
  // Help and version need no --mode, though a run does. They take no value either, so --version=1
  // is an error.
  EXPECT_EQ(Parse({"--help"}).outcome, ParseOutcome::kHelp);
  EXPECT_EQ(Parse({"--mode", "five", "--help"}).outcome, ParseOutcome::kHelp);
  EXPECT_EQ(Parse({"--version"}).outcome, ParseOutcome::kVersion);
  EXPECT_EQ(Parse({"--mode", "five", "--version"}).outcome, ParseOutcome::kVersion);
  EXPECT_EQ(Parse({"--version=1"}).outcome, ParseOutcome::kError);
  // Each phrase is searched for as one unbroken string, so wrapping the help text in the middle of
  // one of them fails the test even if the words are all there.
  for (const std::string_view option :
       {"--mode five|tongbi|gallery", "--felt RRGGBB", "--decoy KIND", "no-trailing-space",
        "no-game-frame", "grandchild-game-frame", "gallery, which never completes one",
        "--skin classic|alt", "--scale PERCENT", "100 to 200", "--glow", "--noise N", "0 to 64",
        "--version"}) {
    EXPECT_NE(UsageText().find(option), std::string_view::npos) << option;
  }
}

TEST(TableSimOptions, BadArgumentsGiveOneLineErrors) {
  // Near misses that a lenient parser would let through. 0x1234, +12345, " 12345" and 12345g are
  // six characters long, so a length check alone would not stop them as colours. The long scale is
  // 2^64 + 125, which would wrap to a valid 125. Names must match in case and without spaces, and
  // repeating an option is an error even with the same value. The lists without --mode fail
  // although their other options are fine.
  const std::vector<std::vector<std::string>> bad{
      {},
      {"--seed", "1"},
      {"--mode"},
      {"--mode", "six"},
      {"--mode", "Gallery"},
      {"--mode", "galleries"},
      {"--mode", "gallery", "--mode", "five"},
      {"--mode", "five", "--mode", "five"},
      {"--mode", "five", "--seed", "-1"},
      {"--mode", "five", "--seed", "12x"},
      {"--mode", "five", "--seed", "18446744073709551616"},
      {"--mode", "five", "--seed="},
      {"--mode", "five", "--rounds", "0"},
      {"--mode", "five", "--rounds", "1000000001"},
      {"--mode", "five", "--rounds", " 2"},
      {"--mode", "five", "--log", ""},
      {"--mode", "five", "--log"},
      {"--mode", "five", "--verbose"},
      {"--mode", "five", "extra"},
      {"-m", "five"},
      {"--mode", "five", "--felt"},
      {"--mode", "five", "--felt", ""},
      {"--mode", "five", "--felt", "12345"},
      {"--mode", "five", "--felt", "1234567"},
      {"--mode", "five", "--felt", "#123456"},
      {"--mode", "five", "--felt", "0x1234"},
      {"--mode", "five", "--felt", "12345g"},
      {"--mode", "five", "--felt", " 12345"},
      {"--mode", "five", "--felt", "+12345"},
      {"--mode", "five", "--felt", "123456", "--felt", "123456"},
      {"--mode", "five", "--decoy"},
      {"--mode", "five", "--decoy", ""},
      {"--mode", "five", "--decoy", "none"},
      {"--mode", "five", "--decoy", "No-Game-Frame"},
      {"--mode", "five", "--decoy", "no-game-frame "},
      {"--mode", "five", "--decoy", "no-game-frame", "--decoy", "no-game-frame"},
      {"--felt", "123456", "--decoy", "no-game-frame"},
      {"--mode", "five", "--skin"},
      {"--mode", "five", "--skin", ""},
      {"--mode", "five", "--skin", "Alt"},
      {"--mode", "five", "--skin", "modern"},
      {"--mode", "five", "--skin", "alt", "--skin", "classic"},
      {"--mode", "five", "--scale"},
      {"--mode", "five", "--scale", ""},
      {"--mode", "five", "--scale", "99"},
      {"--mode", "five", "--scale", "201"},
      {"--mode", "five", "--scale", "0"},
      {"--mode", "five", "--scale", "-125"},
      {"--mode", "five", "--scale", "125%"},
      {"--mode", "five", "--scale", "1.25"},
      {"--mode", "five", "--scale", " 125"},
      {"--mode", "five", "--scale", "18446744073709551741"},
      {"--mode", "five", "--scale", "125", "--scale", "125"},
      {"--skin", "alt", "--scale", "125"},
  };
  for (const auto& arguments : bad) {
    const ParsedArguments parsed = Parse(arguments);
    std::string joined;
    for (const auto& a : arguments) joined += "[" + a + "]";
    EXPECT_EQ(parsed.outcome, ParseOutcome::kError) << joined;
    EXPECT_FALSE(parsed.error.empty()) << joined;
    // No argument above contains a line break, so one found here would come from the parser's own
    // wording.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << joined;
  }
}

}  // namespace options_test
}  // namespace yunfan::table_sim

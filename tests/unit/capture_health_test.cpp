#include "app/capture_health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yunfan {
namespace capture_health_test {

CaptureFacts Sound() {
  CaptureFacts facts;
  facts.taken = true;
  facts.stretchPercent = 100;
  return facts;
}

platform::CoveringWindow Xterm() {
  return {WindowHandle(77), "xterm", "XTerm", {10, 10, 300, 200}};
}

// The worst of what holds is what the bot says, and each state says what to
// do about it.
TEST(CaptureHealthTest, WorstStateWinsAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(CaptureFacts&)> change;
    HealthState state;
    std::string wordsHold;
    std::string titleHolds;
  };
  const std::vector<Case> cases = {
      {"sound", [](CaptureFacts&) {}, HealthState::kGood, "sound", ""},
      {"two passes blind is not yet blind", [](CaptureFacts& f) { f.passesWithNothingFound = 2; },
       HealthState::kGood, "sound", ""},
      {"blind", [](CaptureFacts& f) { f.passesWithNothingFound = 7; }, HealthState::kNothingFound,
       "nothing found for 7 passes in a row", "7"},
      {"stretched",
       [](CaptureFacts& f) {
         f.stretchPercent = 125;
         f.passesWithNothingFound = 9;
       },
       HealthState::kStretched, "125 %", "125%"},
      {"covered",
       [](CaptureFacts& f) {
         f.stretchPercent = 150;
         f.covering = {Xterm()};
       },
       HealthState::kCovered, "\"xterm\" (class XTerm)", "xterm"},
      {"covered but taken from the window",
       [](CaptureFacts& f) {
         f.covering = {Xterm()};
         f.fromWindow = true;
       },
       HealthState::kGood, "sound", ""},
      {"black",
       [](CaptureFacts& f) {
         f.oneColour = 0;
         f.covering = {Xterm()};
       },
       HealthState::kOneColour, "all one colour (#000000)", "单一颜色"},
      {"minimised, whatever the screen shows there",
       [](CaptureFacts& f) {
         f.taken = false;
         f.minimised = true;
       },
       HealthState::kOneColour, "minimised", "最小化"},
      {"no image",
       [](CaptureFacts& f) {
         f.taken = false;
         f.notTakenBecause = "XGetImage: BadMatch (8)";
       },
       HealthState::kNoImage, "BadMatch", "无法截取"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureFacts facts = Sound();
    c.change(facts);
    const HealthReading reading = JudgeCapture(facts);
    EXPECT_EQ(reading.state, c.state);
    EXPECT_NE(reading.words.find(c.wordsHold), std::string::npos) << reading.words;
    if (c.titleHolds.empty())
      EXPECT_EQ(reading.title, "");
    else
      EXPECT_NE(reading.title.find(c.titleHolds), std::string::npos) << reading.title;
  }
}

// The log says a change once: the same state again is quiet, another window
// over the table is a change, and so is a blind count that started anew.
TEST(CaptureHealthTest, WatchSaysEachChangeOnce) {
  HealthWatch watch;
  CaptureFacts facts = Sound();
  std::vector<std::string> said;
  auto pass = [&] {
    if (auto line = watch.Update(JudgeCapture(facts))) said.push_back(*line);
  };
  pass();
  pass();
  facts.covering = {Xterm()};
  pass();
  pass();
  facts.covering.push_back({WindowHandle(78), "top", "Top", {}});
  pass();
  facts.covering.clear();
  for (facts.passesWithNothingFound = 1; facts.passesWithNothingFound <= 5;
       ++facts.passesWithNothingFound)
    pass();
  ASSERT_EQ(said.size(), 5u);
  EXPECT_EQ(said[0], "health: the table's image looks sound");
  EXPECT_NE(said[1].find("xterm"), std::string::npos);
  EXPECT_NE(said[2].find("\"top\""), std::string::npos);
  EXPECT_EQ(said[3], "health: the table's image looks sound");
  EXPECT_NE(said[4].find("nothing found for 3 passes"), std::string::npos);
}

TEST(CaptureHealthTest, OneColourOnlyWhenEveryPixelAgrees) {
  BgraImage image{3, 2, std::vector<uint8_t>(24, 0)};
  for (int i = 0; i < 6; ++i) image.pixels[4 * i + 3] = static_cast<uint8_t>(i);  // unused byte
  EXPECT_EQ(OneColourOf(image.view()), 0u);
  image.pixels[4 * 5 + 1] = 1;  // the last pixel's green
  EXPECT_EQ(OneColourOf(image.view()), std::nullopt);
  EXPECT_EQ(OneColourOf(BgraView{}), std::nullopt);
}

}  // namespace
}  // namespace yunfan

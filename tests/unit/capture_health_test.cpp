/*
 * Tests how facts about a capture are turned into one health state with its log words and window
 * title, and how changes of that state are logged. JudgeCapture() keeps nothing between these
 * calls, whereas HealthWatch remembers what it last reported, so its test depends on the order of
 * passes. PixelsOffScreen() and OneColourOf() are tested directly, since they work out numbers
 * that such facts are made of.
 */
#include "app/capture_health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yunfan {
namespace capture_health_test {

// Every case starts from this reading and changes only what it is about, so the other facts keep
// their defaults.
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
  // Both texts are matched as parts of the result, except that an empty titleHolds demands an
  // empty title.
  struct Case {
    const char* what;
    std::function<void(CaptureFacts&)> change;
    HealthState state;
    std::string wordsHold;
    std::string titleHolds;
  };
  // Cases that set several facts fix the ranking: one colour and off the screen outrank covered,
  // covered outranks found only near and stretched, found only near outranks stretched, and
  // stretched outranks nothing found. An image taken from the window itself ignores both covering
  // windows and screen edges.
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
      {"stretched, but the near search found pictures at the stretch",
       [](CaptureFacts& f) {
         // The stretch alone would give kStretched; pictures found near their look at that scale
         // show that the search still works, so the milder finding is reported.
         f.stretchPercent = 125;
         f.foundOnlyNear = CaptureFacts::OnlyNear{3, 12, 946, 125};
       },
       HealthState::kFoundOnlyNear,
       "found only near: 3 pictures at scale 125 %, the farthest with 12 of 946 pixels unlike",
       "仅近似找到 · 缩放 125%"},
      {"found only near is no excuse for a covered table",
       [](CaptureFacts& f) {
         f.foundOnlyNear = CaptureFacts::OnlyNear{1, 5, 946, 100};
         f.covering = {Xterm()};
       },
       HealthState::kCovered, "\"xterm\" (class XTerm)", "xterm"},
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
      {"partly off the screen: its bottom rows are black",
       [](CaptureFacts& f) {
         // The client area is 758 rows high and ends 38 rows below the monitor's 800, which gives
         // the 5 % in the words.
         f.clientOnScreen = Rect{0, 80, 1008, 838};
         f.monitors = {{0, 0, 1280, 800}};
         f.covering = {Xterm()};
       },
       HealthState::kOffScreen, "5 % of the table's client area (0 80 1008x758)", "屏幕外"},
      {"off every monitor",
       [](CaptureFacts& f) {
         // The second monitor ends at column 1920, before the area starts at 2000. With nothing
         // visible the words name the whole area and give no percentage.
         f.clientOnScreen = Rect{2000, 100, 2800, 700};
         f.monitors = {{0, 0, 1280, 800}, {1280, 0, 1920, 480}};
       },
       HealthState::kOffScreen, "client area (2000 100 800x600) lies off the screen:", "屏幕外"},
      {"off the screen but taken from the window",
       [](CaptureFacts& f) {
         f.clientOnScreen = Rect{0, 400, 800, 1000};
         f.monitors = {{0, 0, 1024, 768}};
         f.fromWindow = true;
       },
       HealthState::kGood, "sound", ""},
      {"wholly on the screen",
       [](CaptureFacts& f) {
         // The area's bottom equals the monitor's exclusive bottom edge, so no row is lost.
         f.clientOnScreen = Rect{0, 168, 800, 768};
         f.monitors = {{0, 0, 1024, 768}};
       },
       HealthState::kGood, "sound", ""},
      {"black",
       [](CaptureFacts& f) {
         // Zero is the colour black here, not a sign that no single colour was found.
         f.oneColour = 0;
         f.covering = {Xterm()};
       },
       HealthState::kOneColour, "all one colour (#000000)", "单一颜色"},
      {"minimised, whatever the screen shows there",
       [](CaptureFacts& f) {
         // There is no image in this case either, but being minimised is the more useful reason
         // and is reported instead of kNoImage.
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
    // The facts are built anew for each case so that no change carries over to the next.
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

// The bot's own window over the table is named, never quoted: its title
// shows this very state, so quoting it made each pass's title hold the last
// one's, without end. Another program's long title is cut in the title bar.
TEST(CaptureHealthTest, CoveringTitleNeverHoldsATitle) {
  CaptureFacts facts = Sound();
  // The title contains an earlier title, so a quotation at any depth would bring in the words
  // searched for below.
  const std::string ownTitle = "云帆桌伴 — 运行中 · 已找到牌桌 · 牌桌被遮挡：云帆桌伴 — 运行中";
  facts.covering = {{WindowHandle(5), ownTitle, "YunfanMainWindow", {0, 0, 100, 100}}};
  HealthReading reading = JudgeCapture(facts);
  EXPECT_EQ(reading.state, HealthState::kCovered);
  EXPECT_EQ(reading.title.find("运行中"), std::string::npos) << reading.title;
  EXPECT_EQ(reading.words.find("运行中"), std::string::npos) << reading.words;
  EXPECT_NE(reading.words.find("the bot's own window"), std::string::npos) << reading.words;

  // The 40 letters and two Chinese characters are cut to 24 characters plus an ellipsis. The whole
  // title is compared, so nothing may follow the cut.
  facts.covering = {{WindowHandle(6), std::string(40, 'x') + "标题", "Editor", {0, 0, 9, 9}}};
  reading = JudgeCapture(facts);
  EXPECT_EQ(reading.title, "牌桌被遮挡：" + std::string(24, 'x') + "…");
}

// Monitors may leave gaps between them or overlap; a pixel counts once.
TEST(CaptureHealthTest, PixelsOffScreenCountsEachPixelOnce) {
  struct Case {
    Rect area;
    std::vector<Rect> monitors;
    int64_t off;
  };
  // Rectangles exclude their right and bottom edges. In the fifth case the second monitor covers
  // only the lower half of columns 100 to 149, leaving 50 x 50 pixels off. Two identical monitors
  // must give 0, which subtracting each overlap in turn would not.
  const Case cases[] = {
      {{0, 0, 100, 100}, {{0, 0, 100, 100}}, 0},
      {{-10, 0, 90, 100}, {{0, 0, 100, 100}}, 1000},
      {{0, 42, 1008, 800}, {{0, 0, 1280, 768}}, 1008 * 32},
      {{50, 0, 150, 100}, {{0, 0, 100, 100}, {100, 0, 200, 100}}, 0},
      {{50, 0, 150, 100}, {{0, 0, 100, 100}, {100, 50, 200, 100}}, 50 * 50},
      {{0, 0, 100, 100}, {{0, 0, 100, 100}, {0, 0, 100, 100}}, 0},
      {{500, 500, 600, 600}, {{0, 0, 100, 100}}, 100 * 100},
      {{0, 0, 0, 0}, {{0, 0, 100, 100}}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PixelsOffScreen(c.area, c.monitors), c.off)
        << c.area.left << " " << c.area.top << " " << c.area.right << " " << c.area.bottom;
}

// The log says a change once: the same state again is quiet, another window
// over the table is a change, and so is a blind count that started anew.
TEST(CaptureHealthTest, WatchSaysEachChangeOnce) {
  // One watch serves all passes, because it can only tell a change from what it was given before.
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
  // The state stays kCovered, yet a line is due because the set of windows has changed.
  facts.covering.push_back({WindowHandle(78), "top", "Top", {}});
  pass();
  facts.covering.clear();
  // The fact itself is the loop counter. Passes 1 and 2 still read as sound, which gives one line
  // after the covered ones; pass 3 reports blindness, and 4 and 5 stay quiet although the count in
  // their words grows.
  for (facts.passesWithNothingFound = 1; facts.passesWithNothingFound <= 5;
       ++facts.passesWithNothingFound)
    pass();
  // The entries are indexed below, so a wrong count must end the test here.
  ASSERT_EQ(said.size(), 5u);
  EXPECT_EQ(said[0], "health: the table's image looks sound");
  EXPECT_NE(said[1].find("xterm"), std::string::npos);
  EXPECT_NE(said[2].find("\"top\""), std::string::npos);
  EXPECT_EQ(said[3], "health: the table's image looks sound");
  EXPECT_NE(said[4].find("nothing found for 3 passes"), std::string::npos);
}

TEST(CaptureHealthTest, OneColourOnlyWhenEveryPixelAgrees) {
  BgraImage image{3, 2, std::vector<uint8_t>(24, 0)};
  // The fourth byte differs in every pixel, which shows that only blue, green and red are
  // compared.
  for (int i = 0; i < 6; ++i) image.pixels[4 * i + 3] = static_cast<uint8_t>(i);  // unused byte
  EXPECT_EQ(OneColourOf(image.view()), 0u);
  image.pixels[4 * 5 + 1] = 1;  // the last pixel's green
  EXPECT_EQ(OneColourOf(image.view()), std::nullopt);
  // A view without pixels has no colour, which must be told apart from black, whose value is 0.
  EXPECT_EQ(OneColourOf(BgraView{}), std::nullopt);
}

}  // namespace capture_health_test
}  // namespace yunfan

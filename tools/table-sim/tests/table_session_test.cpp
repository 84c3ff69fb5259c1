#include "tools/table-sim/table_session.h"

#include <gtest/gtest.h>

#include "tools/table-sim/tests/synthetic_pictures.h"

namespace yunfan::table_sim {
namespace table_session_test {

class TableSimSession : public ::testing::Test {
 protected:
  TableSession Start(Mode mode, std::optional<uint64_t> seed = std::nullopt,
                     std::optional<int> rounds = std::nullopt) {
    Options options;
    options.mode = mode;
    options.seed = seed;
    options.rounds = rounds;
    std::string error;
    auto session = TableSession::Start(
        options, pictures_.Decoded(), [this](const std::string& line) { lines_.push_back(line); },
        error);
    EXPECT_TRUE(session) << error;
    return std::move(*session);
  }

  static Rect RectOf(const TableSession& session, Button button) {
    for (const PlacedButton& placed : session.shown()) {
      if (placed.button == button) return placed.rect;
    }
    ADD_FAILURE() << ButtonName(button) << " is not shown";
    return {};
  }

  static TableSession::Reaction Send(TableSession& session, uint32_t message, int x, int y) {
    const uint32_t wParam = message == kWmLButtonDown ? kMkLButton : 0;
    return session.OnMouse(
        MouseMessage{message, wParam, static_cast<int16_t>(x), static_cast<int16_t>(y)});
  }

  static TableSession::Reaction Click(TableSession& session, Button button) {
    const Rect r = RectOf(session, button);
    Send(session, kWmLButtonDown, r.x + r.width / 2, r.y + r.height / 2);
    return Send(session, kWmLButtonUp, r.x + r.width / 2, r.y + r.height / 2);
  }

  testing::SyntheticPictures pictures_;
  std::vector<std::string> lines_;
};

TEST_F(TableSimSession, LogLinesHaveTheExactFormat) {
  TableSession session = Start(Mode::kFive);
  // QuickJoin's synthetic picture is 94 x 33, centred on the fixed row.
  // Without a painter the text is logged but not drawn.
  ASSERT_EQ(lines_.size(), 1u);
  const std::string lobby =
      R"({"event":"phase","phase":"lobby","round":1,"shown":[)"
      R"({"name":"QuickJoinTemplate","x":353,"y":384,"w":94,"h":33}],"text":[)"
      R"({"kind":"counter","text":"1","x":397,"y":28,"w":6,"h":12,"colour":10088191,"drawn":false},)"
      R"({"kind":"name","seat":0,"text":"我","x":356,"y":558,"w":12,"h":12,"colour":16777215,"drawn":false},)"
      R"({"kind":"chips","seat":0,"text":"金币 12345","value":12345,"x":356,"y":572,"w":60,)"
      R"("h":12,"colour":55295,"drawn":false},)";
  EXPECT_EQ(lines_[0].substr(0, lobby.size()), lobby);
  EXPECT_EQ(lines_[0].substr(lines_[0].size() - 3), "}]}");

  session.OnMouse(MouseMessage{kWmLButtonDown, 1, 400, 400});
  session.OnMouse(MouseMessage{kWmMouseWheel, 0xFF880000u, -3, 5});
  session.OnMouse(MouseMessage{kWmLButtonUp, 0, 400, 400});
  session.LogReady(12345678901ull, 4242);
  session.LogExit();
  ASSERT_EQ(lines_.size(), 7u);
  EXPECT_EQ(lines_[1], R"({"event":"mouse","msg":"WM_LBUTTONDOWN","wParam":1,"x":400,"y":400,)"
                       R"("hit":"QuickJoinTemplate"})");
  EXPECT_EQ(lines_[2], R"({"event":"mouse","msg":"WM_MOUSEWHEEL","wParam":4287102976,"x":-3,"y":5,)"
                       R"("hit":null})");
  EXPECT_EQ(lines_[3], R"({"event":"mouse","msg":"WM_LBUTTONUP","wParam":0,"x":400,"y":400,)"
                       R"("hit":"QuickJoinTemplate"})");
  EXPECT_EQ(lines_[4].substr(0, 52), R"({"event":"phase","phase":"banker","round":1,"shown":)");
  EXPECT_NE(lines_[4].find(R"({"name":"GrabBankerTemplate","x":)"), std::string::npos);
  EXPECT_NE(lines_[4].find(R"(},{"name":"NoGrabTemplate","x":)"), std::string::npos);
  EXPECT_EQ(lines_[5], R"({"event":"ready","mode":"five","window":12345678901,"process":4242,)"
                       R"("skin":"classic","scale":100,"glow":false,"noise":0})");
  EXPECT_EQ(lines_[6], R"({"event":"exit","rounds":0})");
  EXPECT_EQ(JsonString("a\"b\\c\n"), R"("a\"b\\c\u000a")");
}

TEST_F(TableSimSession, OnlyALeftDownAndUpInsideTheSamePictureClicks) {
  // Points of the banker phase, which shows GrabBanker and NoGrab.
  enum Where { kGrab, kGrabFirstPixel, kGrabLastPixel, kLeftOfGrab, kNoGrab, kFelt };
  struct Gesture {
    std::vector<std::pair<uint32_t, Where>> messages;
    bool advances;
  };
  const std::vector<Gesture> gestures{
      {{{kWmLButtonDown, kGrab}, {kWmLButtonUp, kGrab}}, true},
      {{{kWmLButtonDown, kGrabFirstPixel}, {kWmMouseMove, kFelt}, {kWmLButtonUp, kGrabLastPixel}},
       true},
      {{{kWmLButtonDown, kGrab}, {kWmLButtonUp, kLeftOfGrab}}, false},
      {{{kWmLButtonDown, kLeftOfGrab}, {kWmLButtonUp, kGrab}}, false},
      {{{kWmLButtonUp, kGrab}}, false},
      {{{kWmLButtonDown, kGrab}, {kWmLButtonUp, kNoGrab}}, false},
      {{{kWmLButtonDown, kNoGrab}, {kWmLButtonUp, kGrab}}, false},
      {{{kWmRButtonDown, kGrab}, {kWmRButtonUp, kGrab}}, false},
      {{{kWmMButtonDown, kGrab}, {kWmMButtonUp, kGrab}}, false},
      {{{kWmLButtonDblClk, kGrab}, {kWmLButtonUp, kGrab}}, false},
      {{{kWmMouseWheel, kGrab}, {kWmContextMenu, kGrab}, {kWmMouseMove, kGrab}}, false},
      // A second down replaces the first.
      {{{kWmLButtonDown, kNoGrab}, {kWmLButtonDown, kGrab}, {kWmLButtonUp, kGrab}}, true},
      // A release ends the press, wherever it happens.
      {{{kWmLButtonDown, kGrab}, {kWmLButtonUp, kFelt}, {kWmLButtonUp, kGrab}}, false},
  };
  for (std::size_t i = 0; i < gestures.size(); ++i) {
    TableSession session = Start(Mode::kFive);
    Click(session, Button::kQuickJoin);
    ASSERT_EQ(session.game().phase(), Phase::kBanker);
    const Rect grab = RectOf(session, Button::kGrabBanker);
    const Rect noGrab = RectOf(session, Button::kNoGrab);
    auto point = [&](Where where) -> std::pair<int, int> {
      switch (where) {
        case kGrab:
          return {grab.x + grab.width / 2, grab.y + grab.height / 2};
        case kGrabFirstPixel:
          return {grab.x, grab.y};
        case kGrabLastPixel:
          return {grab.right() - 1, grab.bottom() - 1};
        case kLeftOfGrab:
          return {grab.x - 1, grab.y};
        case kNoGrab:
          return {noGrab.x + noGrab.width / 2, noGrab.y + noGrab.height / 2};
        case kFelt:
          return {2, 2};
      }
      return {};
    };
    lines_.clear();
    for (const auto& [message, where] : gestures[i].messages) {
      const auto [x, y] = point(where);
      Send(session, message, x, y);
    }
    const bool advanced = session.game().phase() == Phase::kBet;
    EXPECT_EQ(advanced, gestures[i].advances) << "gesture " << i;
    // One line per message, and one more for a phase change.
    EXPECT_EQ(lines_.size(), gestures[i].messages.size() + (advanced ? 1 : 0)) << "gesture " << i;
  }
}

TEST_F(TableSimSession, PicturesAreHitOnTheirOwnPixelsOnly) {
  TableSession session = Start(Mode::kFive);
  const Rect r = RectOf(session, Button::kQuickJoin);
  EXPECT_EQ(session.ButtonAt(r.x, r.y), Button::kQuickJoin);
  EXPECT_EQ(session.ButtonAt(r.right() - 1, r.bottom() - 1), Button::kQuickJoin);
  EXPECT_FALSE(session.ButtonAt(r.right(), r.y));
  EXPECT_FALSE(session.ButtonAt(r.x, r.bottom()));
  EXPECT_FALSE(session.ButtonAt(r.x - 1, r.y));
}

TEST_F(TableSimSession, FinishesAfterTheRequestedRounds) {
  TableSession session = Start(Mode::kTongbi, 3, 2);
  EXPECT_FALSE(Click(session, Button::kQuickJoin).finished);
  EXPECT_FALSE(Click(session, Button::kTongbiSlamCards).finished);
  const TableSession::Reaction first = Click(session, Button::kTongbiContinue);
  EXPECT_TRUE(first.redraw);
  EXPECT_FALSE(first.finished);
  EXPECT_FALSE(Click(session, Button::kTongbiSlamCards).finished);
  EXPECT_TRUE(Click(session, Button::kTongbiContinue).finished);
  session.LogExit();
  EXPECT_EQ(lines_.back(), R"({"event":"exit","rounds":2})");
}

// Clicks on the gallery are logged with what they hit, but never redraw,
// never move it on and never finish it, whatever --rounds asks for.
TEST_F(TableSimSession, GalleryLogsClicksButStaysPut) {
  TableSession session = Start(Mode::kGallery, std::nullopt, 1);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].rfind(R"({"event":"phase","phase":"gallery","round":1,"shown":[)", 0), 0u);
  const std::vector<PlacedButton> shown = session.shown();
  ASSERT_EQ(shown.size(), kButtonCount);
  for (const PlacedButton& placed : shown) {
    SCOPED_TRACE(std::string(ButtonName(placed.button)));
    const TableSession::Reaction reaction = Click(session, placed.button);
    EXPECT_FALSE(reaction.redraw);
    EXPECT_FALSE(reaction.finished);
    EXPECT_EQ(lines_.back(), R"({"event":"mouse","msg":"WM_LBUTTONUP","wParam":0,"x":)" +
                                 std::to_string(placed.rect.x + placed.rect.width / 2) +
                                 R"(,"y":)" +
                                 std::to_string(placed.rect.y + placed.rect.height / 2) +
                                 R"(,"hit":")" + std::string(ButtonName(placed.button)) + "\"}");
  }
  EXPECT_EQ(session.game().phase(), Phase::kGallery);
  EXPECT_EQ(lines_.size(), 1u + 2u * kButtonCount);  // no second phase line
  session.LogExit();
  EXPECT_EQ(lines_.back(), R"({"event":"exit","rounds":0})");
}

// Without a seed the gallery has the fixed layout; a seed gives its own
// positions, the same every time.
TEST_F(TableSimSession, GalleryLayoutFollowsTheSeed) {
  auto rects = [this](std::optional<uint64_t> seed) {
    const TableSession session = Start(Mode::kGallery, seed);
    std::vector<Rect> placed;
    for (const PlacedButton& button : session.shown()) placed.push_back(button.rect);
    return placed;
  };
  const PictureSet pictures = pictures_.Decoded();
  std::vector<Size> sizes;
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    sizes.push_back(pictures.size(static_cast<Button>(i)));
  }
  EXPECT_EQ(rects(std::nullopt), FixedLayout(sizes));
  EXPECT_EQ(rects(5), rects(5));
  EXPECT_NE(rects(5), rects(6));
  EXPECT_NE(rects(5), rects(std::nullopt));
}

TEST_F(TableSimSession, SeededSessionsRepeatExactly) {
  auto play = [this](uint64_t seed) {
    lines_.clear();
    TableSession session = Start(Mode::kFive, seed);
    for (int step = 0; step < 30; ++step) Click(session, session.shown().back().button);
    return lines_;
  };
  const std::vector<std::string> first = play(11);
  EXPECT_EQ(play(11), first);
  EXPECT_NE(play(12), first);
  EXPECT_EQ(first.size(), 1u + 30u * 3u);  // start, then down, up, phase per click
}

TEST_F(TableSimSession, FrameFollowsThePhase) {
  TableSession session = Start(Mode::kFive, 8);
  const PictureSet pictures = pictures_.Decoded();
  for (int step = 0; step < 12; ++step) {
    for (const PlacedButton& placed : session.shown()) {
      const BgraImage& picture = pictures.picture(placed.button);
      const BgraImage& frame = session.frame();
      // Spot-check the picture's first and last pixel at their place.
      EXPECT_EQ(frame.row(placed.rect.y)[4 * placed.rect.x], picture.row(0)[0]);
      EXPECT_EQ(frame.row(placed.rect.bottom() - 1)[4 * (placed.rect.right() - 1) + 2],
                picture.row(picture.height - 1)[4 * (picture.width - 1) + 2]);
    }
    Click(session, session.shown().front().button);
  }
}

}  // namespace table_session_test
}  // namespace yunfan::table_sim

/*
 * Drives TableGame through Press and checks the phase, the round and the buttons offered as the
 * game moves on or refuses a press. The course depends on the mode and, at a five-player table, on
 * a plan made from the seed and the round number. Fixed courses are played from a list of steps,
 * while seeded ones follow the plan the game reports. A game keeps its state between presses, so
 * the order of presses within a test matters.
 */
#include "tools/table-sim/table_game.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace yunfan::table_sim {
namespace table_game_test {

using B = Button;

struct Step {
  Button press;
  Phase phase;  // after the press
  int round;    // after the press
  std::vector<Button> shown;
};

// An ASSERT here leaves Walk, not the calling test. It stops at the first refused press because
// the later steps assume that press was taken.
void Walk(TableGame& game, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + " presses " +
                 std::string(ButtonName(steps[i].press)));
    ASSERT_TRUE(game.Press(steps[i].press));
    EXPECT_EQ(game.phase(), steps[i].phase);
    EXPECT_EQ(game.round(), steps[i].round);
    EXPECT_EQ(game.ShownButtons(), steps[i].shown);
  }
}

TEST(TableSimGame, FivePlayerTableWithoutSeedFollowsTheUsualCourse) {
  TableGame game(Mode::kFive, std::nullopt);
  EXPECT_EQ(game.phase(), Phase::kLobby);
  EXPECT_EQ(game.round(), 1);
  EXPECT_EQ(game.ShownButtons(), std::vector<Button>{B::kQuickJoin});
  const std::vector<Button> banker{B::kGrabBanker, B::kNoGrab};
  const std::vector<Button> chips{B::kChip7, B::kChip14, B::kChip29, B::kChip59};
  const std::vector<Button> results{B::kContinue, B::kChangeTable};
  // The round number goes up on leaving the results, by either button: the second results lead to
  // the lobby in round 3, while only 2 rounds count as completed.
  Walk(game, {
                 {B::kQuickJoin, Phase::kBanker, 1, banker},
                 {B::kNoGrab, Phase::kBet, 1, chips},
                 {B::kChip29, Phase::kCards, 1, {B::kHint}},
                 {B::kHint, Phase::kReveal, 1, {B::kShowCards}},
                 {B::kShowCards, Phase::kResults, 1, results},
                 {B::kContinue, Phase::kBanker, 2, banker},
                 {B::kGrabBanker, Phase::kBet, 2, chips},
                 {B::kChip7, Phase::kCards, 2, {B::kHint}},
                 {B::kHint, Phase::kReveal, 2, {B::kShowCards}},
                 {B::kShowCards, Phase::kResults, 2, results},
                 {B::kChangeTable, Phase::kLobby, 3, {B::kQuickJoin}},
             });
  EXPECT_EQ(game.completedRounds(), 2);
}

TEST(TableSimGame, TongbiTableCyclesCardsAndResults) {
  // The expected course is fixed although a seed is given, and it has no banker or betting phase.
  TableGame game(Mode::kTongbi, 99);
  EXPECT_EQ(game.ShownButtons(), std::vector<Button>{B::kQuickJoin});
  Walk(game, {
                 {B::kQuickJoin, Phase::kCards, 1, {B::kTongbiSlamCards}},
                 {B::kTongbiSlamCards, Phase::kResults, 1, {B::kTongbiContinue}},
                 {B::kTongbiContinue, Phase::kCards, 2, {B::kTongbiSlamCards}},
                 {B::kTongbiSlamCards, Phase::kResults, 2, {B::kTongbiContinue}},
                 {B::kTongbiContinue, Phase::kCards, 3, {B::kTongbiSlamCards}},
             });
}

// The gallery shows every button in the picture list's order, and no press,
// seeded or not, moves it on.
TEST(TableSimGame, GalleryShowsEveryButtonAndNeverMovesOn) {
  std::vector<Button> every;
  for (std::size_t i = 0; i < kButtonCount; ++i) every.push_back(static_cast<Button>(i));
  EXPECT_EQ(AllButtonSets(Mode::kGallery), std::vector<std::vector<Button>>{every});
  for (const std::optional<uint64_t> seed :
       {std::optional<uint64_t>{}, std::optional<uint64_t>{7}}) {
    TableGame game(Mode::kGallery, seed);
    for (int pass = 0; pass < 2; ++pass) {
      for (const Button button : every) {
        EXPECT_FALSE(game.Press(button)) << ButtonName(button);
        EXPECT_EQ(game.phase(), Phase::kGallery);
        EXPECT_EQ(game.ShownButtons(), every);
      }
    }
    EXPECT_EQ(game.round(), 1);
    EXPECT_EQ(game.completedRounds(), 0);
  }
  EXPECT_EQ(PhaseName(Phase::kGallery), "gallery");
}

TEST(TableSimGame, ButtonsNotShownChangeNothing) {
  TableGame five(Mode::kFive, std::nullopt);
  for (const Button button : {B::kHint, B::kContinue, B::kTongbiSlamCards, B::kChip7}) {
    EXPECT_FALSE(five.Press(button)) << ButtonName(button);
  }
  EXPECT_EQ(five.phase(), Phase::kLobby);
  ASSERT_TRUE(five.Press(B::kQuickJoin));
  EXPECT_FALSE(five.Press(B::kQuickJoin));  // the lobby's button is gone
  EXPECT_EQ(five.phase(), Phase::kBanker);

  TableGame tongbi(Mode::kTongbi, std::nullopt);
  ASSERT_TRUE(tongbi.Press(B::kQuickJoin));
  // Buttons of the five-player table are refused here although the phase is also kCards; the one
  // this table offers is kTongbiSlamCards.
  EXPECT_FALSE(tongbi.Press(B::kHint));
  EXPECT_FALSE(tongbi.Press(B::kSlamCards));
  EXPECT_EQ(tongbi.phase(), Phase::kCards);
}

// Plays a seeded five-player round from its first phase to results, always
// taking the last button offered, and checks each step against the plan.
void PlayPlannedRound(TableGame& game) {
  // Copied before the first press, while it describes the round about to be played. A plan without
  // a banker phase must start the round at the bets.
  const RoundPlan plan = game.plan();
  EXPECT_EQ(game.phase(), plan.banker ? Phase::kBanker : Phase::kBet);
  if (plan.banker) {
    ASSERT_TRUE(game.Press(B::kGrabBanker));
  }
  ASSERT_EQ(game.phase(), Phase::kBet);
  ASSERT_TRUE(game.Press(B::kChip59));
  ASSERT_EQ(game.phase(), Phase::kCards);
  const std::vector<Button> offered = game.ShownButtons();
  ASSERT_FALSE(offered.empty());
  const Button last = offered.back();
  ASSERT_TRUE(game.Press(last));
  // Only the hint leads through the reveal phase; any other last button must go straight to the
  // results, or the final check fails.
  if (last == B::kHint) {
    ASSERT_EQ(game.phase(), Phase::kReveal);
    ASSERT_TRUE(game.Press(B::kShowCards));
  }
  EXPECT_EQ(game.phase(), Phase::kResults);
}

TEST(TableSimGame, SeedsVaryRoundsWithinTheRules) {
  std::set<std::pair<bool, CardsOffer>> seen;
  for (uint64_t seed = 0; seed < 40; ++seed) {
    TableGame game(Mode::kFive, seed);
    ASSERT_TRUE(game.Press(B::kQuickJoin));
    for (int round = 1; round <= 6; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      // The plan is read before kContinue, which starts the next round with a plan of its own. 40
      // seeds with 6 rounds each give 240 samples, and all ten combinations must turn up among
      // them.
      seen.insert({game.plan().banker, game.plan().cards});
      PlayPlannedRound(game);
      ASSERT_TRUE(game.Press(B::kContinue));
      EXPECT_EQ(game.round(), round + 1);
    }
  }
  // Both banker choices with every cards offer: ten combinations.
  EXPECT_EQ(seen.size(), 10u);
}

TEST(TableSimGame, PlansDependOnlyOnSeedAndRound) {
  EXPECT_EQ(PlanRound(std::nullopt, 7), RoundPlan{});
  int differences = 0;
  for (int round = 1; round <= 50; ++round) {
    EXPECT_EQ(PlanRound(5, round), PlanRound(5, round));
    // Two seeds may agree in a round by chance, as there are few distinct plans, so more than 10
    // of the 50 rounds must differ and not all of them.
    if (!(PlanRound(5, round) == PlanRound(6, round))) ++differences;
  }
  EXPECT_GT(differences, 10);
}

TEST(TableSimGame, ButtonSetsCoverEveryPhase) {
  // One set each for the lobby, the cards and the results, the three phases of the tongbi walk
  // above.
  EXPECT_EQ(AllButtonSets(Mode::kTongbi).size(), 3u);
  std::set<Button> five;
  for (const auto& buttons : AllButtonSets(Mode::kFive))
    five.insert(buttons.begin(), buttons.end());
  EXPECT_EQ(five.size(), 13u);  // all but the two tongbi buttons
  EXPECT_FALSE(five.contains(B::kTongbiContinue));
  EXPECT_FALSE(five.contains(B::kTongbiSlamCards));
}

}  // namespace
}  // namespace yunfan::table_sim

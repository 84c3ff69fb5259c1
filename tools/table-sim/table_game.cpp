/*
 * Runs the table's rules as a state machine over phases, without drawing anything. A round's plan
 * fixes whether it opens with the banker phase and which buttons its cards phase offers; it
 * depends only on the seed and the round number, so equal seeds replay equal plans.
 * TableGame::Press checks the button against the set the current phase shows, looks up where it
 * leads, counts the round if the results are being left, and only then moves on. AllButtonSets
 * draws on the same button tables as ShownButtons, so a caller can check the sets before play
 * begins.
 */
#include "tools/table-sim/table_game.h"

#include <algorithm>

namespace yunfan::table_sim {
namespace {

// Salt that keeps a round's plan independent of its layouts.
constexpr uint64_t kPlanSalt = 0x706C616E;

// Out of 100 seeded rounds: about a quarter skip the banker phase; the hint
// alone stays the most common cards offer.
constexpr uint64_t kNoBankerPercent = 25;

std::vector<Button> CardsButtons(CardsOffer offer) {
  switch (offer) {
    case CardsOffer::kHint:
      return {Button::kHint};
    case CardsOffer::kSlam:
      return {Button::kSlamCards};
    case CardsOffer::kShowAlt:
      return {Button::kShowCardsAlt};
    case CardsOffer::kHintAndSlam:
      return {Button::kHint, Button::kSlamCards};
    case CardsOffer::kHintAndShowAlt:
      return {Button::kHint, Button::kShowCardsAlt};
  }
  return {};
}

// Cumulative bounds over a draw from 0 to 99: the hint alone gets 40 values and the other four
// offers 15 each. A draw of 69 fails the first two tests and gives kShowAlt; 70 gives
// kHintAndSlam.
CardsOffer DrawCardsOffer(uint64_t percent) {
  if (percent < 40) return CardsOffer::kHint;
  if (percent < 55) return CardsOffer::kSlam;
  if (percent < 70) return CardsOffer::kShowAlt;
  if (percent < 85) return CardsOffer::kHintAndSlam;
  return CardsOffer::kHintAndShowAlt;
}

// Only the cards phase reads the plan. AllButtonSets relies on this when it passes a default plan
// for the other phases.
std::vector<Button> FiveButtons(Phase phase, const RoundPlan& plan) {
  switch (phase) {
    case Phase::kLobby:
      return {Button::kQuickJoin};
    case Phase::kBanker:
      return {Button::kGrabBanker, Button::kNoGrab};
    case Phase::kBet:
      return {Button::kChip7, Button::kChip14, Button::kChip29, Button::kChip59};
    case Phase::kCards:
      return CardsButtons(plan.cards);
    case Phase::kReveal:
      return {Button::kShowCards};
    case Phase::kResults:
      return {Button::kContinue, Button::kChangeTable};
    case Phase::kGallery:
      break;  // only the gallery's own mode has this phase
  }
  return {};
}

std::vector<Button> TongbiButtons(Phase phase) {
  switch (phase) {
    case Phase::kLobby:
      return {Button::kQuickJoin};
    case Phase::kCards:
      return {Button::kTongbiSlamCards};
    case Phase::kResults:
      return {Button::kTongbiContinue};
    // Tongbi rounds run from cards to results and back, so the remaining phases show nothing and
    // Press would refuse any button in them.
    default:
      return {};
  }
}

// Every button, in the order of the bot's picture list.
std::vector<Button> AllButtons() {
  std::vector<Button> buttons;
  for (std::size_t i = 0; i < kButtonCount; ++i) buttons.push_back(static_cast<Button>(i));
  return buttons;
}

Phase OpeningPhase(Mode mode) { return mode == Mode::kGallery ? Phase::kGallery : Phase::kLobby; }

}  // namespace

std::string_view ModeName(Mode mode) {
  switch (mode) {
    case Mode::kFive:
      return "five";
    case Mode::kTongbi:
      return "tongbi";
    case Mode::kGallery:
      return "gallery";
  }
  return "";
}

std::string_view PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kLobby:
      return "lobby";
    case Phase::kBanker:
      return "banker";
    case Phase::kBet:
      return "bet";
    case Phase::kCards:
      return "cards";
    case Phase::kReveal:
      return "reveal";
    case Phase::kResults:
      return "results";
    case Phase::kGallery:
      return "gallery";
  }
  return "";
}

std::vector<std::vector<Button>> AllButtonSets(Mode mode) {
  if (mode == Mode::kGallery) return {AllButtons()};
  if (mode == Mode::kTongbi) {
    return {TongbiButtons(Phase::kLobby), TongbiButtons(Phase::kCards),
            TongbiButtons(Phase::kResults)};
  }
  std::vector<std::vector<Button>> sets;
  for (const Phase phase :
       {Phase::kLobby, Phase::kBanker, Phase::kBet, Phase::kReveal, Phase::kResults}) {
    sets.push_back(FiveButtons(phase, RoundPlan{}));
  }
  // The loop above leaves out the cards phase because its buttons vary with the offer. Each offer
  // adds its own set here, which makes ten sets with the five above. A new offer must be listed
  // too, or TableSession::Start will not check that its buttons fit.
  for (const CardsOffer offer : {CardsOffer::kHint, CardsOffer::kSlam, CardsOffer::kShowAlt,
                                 CardsOffer::kHintAndSlam, CardsOffer::kHintAndShowAlt}) {
    sets.push_back(CardsButtons(offer));
  }
  return sets;
}

RoundPlan PlanRound(std::optional<uint64_t> seed, int round) {
  if (!seed) return RoundPlan{};
  SeedSequence random(MixKey(*seed, kPlanSalt, static_cast<uint64_t>(round)));
  RoundPlan plan;
  // Both draws come from one sequence, so their order is part of the result: swapping them would
  // change the plans of existing seeds. Draws of 0 to 24 skip the banker phase, 25 to 99 keep it.
  plan.banker = random.below(100) >= kNoBankerPercent;
  plan.cards = DrawCardsOffer(random.below(100));
  return plan;
}

// The first plan is for round 1, the number round() gives while no round is complete.
TableGame::TableGame(Mode mode, std::optional<uint64_t> seed)
    : mode_(mode), seed_(seed), phase_(OpeningPhase(mode)), plan_(PlanRound(seed, 1)) {}

std::vector<Button> TableGame::ShownButtons() const {
  switch (mode_) {
    case Mode::kFive:
      return FiveButtons(phase_, plan_);
    case Mode::kTongbi:
      return TongbiButtons(phase_);
    case Mode::kGallery:
      return AllButtons();
  }
  return {};
}

bool TableGame::Press(Button button) {
  // A test looking for every picture at once needs them to stay put, however
  // often it clicks; so the gallery never completes a round either.
  if (mode_ == Mode::kGallery) return false;
  const std::vector<Button> shown = ShownButtons();
  if (std::find(shown.begin(), shown.end(), button) == shown.end()) return false;
  const Phase next = NextPhase(button);
  // Either button of the five-player results counts the round, so changing the table completes it
  // just as continuing does.
  if (phase_ == Phase::kResults) CompleteRound();
  // The first phase of a new round depends on that round's plan, so it is
  // chosen after the round is counted.
  phase_ = next == Phase::kBanker ? FirstPhaseOfRound() : next;
  return true;
}

// For a five-player game kBanker means the start of a round, and Press replaces it with
// FirstPhaseOfRound(). If the plan has no banker phase, kQuickJoin therefore ends in kBet. Tongbi
// buttons name kCards directly, so that mode never acts on the plan.
Phase TableGame::NextPhase(Button pressed) const {
  switch (pressed) {
    case Button::kQuickJoin:
      return mode_ == Mode::kTongbi ? Phase::kCards : Phase::kBanker;
    case Button::kGrabBanker:
    case Button::kNoGrab:
      return Phase::kBet;
    case Button::kChip7:
    case Button::kChip14:
    case Button::kChip29:
    case Button::kChip59:
      return Phase::kCards;
    case Button::kHint:
      return Phase::kReveal;
    case Button::kShowCards:
    case Button::kSlamCards:
    case Button::kShowCardsAlt:
    case Button::kTongbiSlamCards:
      return Phase::kResults;
    case Button::kContinue:
      return Phase::kBanker;
    case Button::kChangeTable:
      return Phase::kLobby;
    case Button::kTongbiContinue:
      return Phase::kCards;
  }
  return phase_;
}

Phase TableGame::FirstPhaseOfRound() const { return plan_.banker ? Phase::kBanker : Phase::kBet; }

// The count must rise first because round() is derived from it: when round 1 ends,
// completedRounds_ becomes 1 and the plan is drawn for round 2. The other order would repeat the
// finished round's plan.
void TableGame::CompleteRound() {
  ++completedRounds_;
  plan_ = PlanRound(seed_, round());
}

}  // namespace yunfan::table_sim

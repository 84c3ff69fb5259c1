#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/table-sim/table_layout.h"

namespace yunfan::table_sim {

// The gallery is no game: it shows every picture at once in the five-player
// window, for tests that look for all of them in one frame.
enum class Mode { kFive, kTongbi, kGallery };
std::string_view ModeName(Mode mode);  // "five", "tongbi", "gallery"

// kGallery comes last: seeded layouts are keyed by the phase's number, so the
// phases before it keep the positions they always had.
enum class Phase { kLobby, kBanker, kBet, kCards, kReveal, kResults, kGallery };
std::string_view PhaseName(Phase phase);  // "lobby", "banker", ..., "gallery"

// What the cards phase of a five-player round offers: the hint (which leads
// to the reveal), a direct slam or alternative show button, or the hint
// together with one of those two.
enum class CardsOffer { kHint, kSlam, kShowAlt, kHintAndSlam, kHintAndShowAlt };

// How one five-player round runs.
struct RoundPlan {
  bool banker = true;
  CardsOffer cards = CardsOffer::kHint;
  friend bool operator==(const RoundPlan&, const RoundPlan&) = default;
};

// The plan of a round: the usual course without a seed, otherwise a choice
// drawn from the seed and the round number.
RoundPlan PlanRound(std::optional<uint64_t> seed, int round);

// Every set of buttons a phase of `mode` can show.
std::vector<std::vector<Button>> AllButtonSets(Mode mode);

// The table's rules, without any pictures: which buttons each phase offers
// and where pressing one leads. Rounds are counted from 1; a round completes
// when the results phase is left.
class TableGame {
 public:
  TableGame(Mode mode, std::optional<uint64_t> seed);

  Mode mode() const { return mode_; }
  Phase phase() const { return phase_; }
  int round() const { return completedRounds_ + 1; }
  int completedRounds() const { return completedRounds_; }
  const RoundPlan& plan() const { return plan_; }

  // The buttons the current phase shows, in a stable order.
  std::vector<Button> ShownButtons() const;

  // Presses a button. Returns false, changing nothing, unless the current
  // phase shows it; always false in the gallery, which never moves on.
  bool Press(Button button);

 private:
  Phase NextPhase(Button pressed) const;
  Phase FirstPhaseOfRound() const;
  void CompleteRound();

  Mode mode_;
  std::optional<uint64_t> seed_;
  Phase phase_ = Phase::kLobby;
  int completedRounds_ = 0;
  RoundPlan plan_;
};

}  // namespace yunfan::table_sim

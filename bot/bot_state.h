#pragma once

#include <atomic>
#include <cstdint>

#include "vision/match_point.h"
#include "vision/recognition_object.h"

namespace yunfan {

// A result slot. Passes write it while worker threads read it; each
// coordinate is one atomic 32-bit value, read and written whole, with no
// order between them: a reader acts on whatever the slot holds.
class SlotPoint {
 public:
  MatchPoint Load() const {
    return {x_.load(std::memory_order_relaxed), y_.load(std::memory_order_relaxed)};
  }
  void Store(MatchPoint point) {
    x_.store(point.x, std::memory_order_relaxed);
    y_.store(point.y, std::memory_order_relaxed);
  }

 private:
  std::atomic<int32_t> x_{0};
  std::atomic<int32_t> y_{0};
};

// The table automation's one process-wide record. Every slot holds (0, 0)
// until the first five-player pass overwrites all thirteen.
struct BotState {
  // The five-player game frame found by the last pass; 0 when none was.
  std::atomic<int32_t> tableWindow{0};
  识图3类 recogniser;
  SlotPoint hint;
  SlotPoint noGrab;
  SlotPoint changeTable;
  SlotPoint continueGame;
  SlotPoint showCards;
  SlotPoint grabBanker;
  SlotPoint chip7;
  SlotPoint quickJoin;
  SlotPoint chip14;
  SlotPoint chip29;
  SlotPoint chip59;
  SlotPoint slamCards;
  SlotPoint showCardsAlt;
};

}  // namespace yunfan

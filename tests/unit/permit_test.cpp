#include "bitmap/permit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace yunfan {
namespace permit_test {

using namespace std::chrono_literals;

// Waits until `done` holds, at most `limit`.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A thread of its own that enters a permit (kept alive by it), says when it
// is about to and when it got in, and leaves. A permit that wrongly keeps it
// out fails the test instead of hanging it: the thread is then left behind.
class Contender {
 public:
  explicit Contender(std::shared_ptr<许可证类> permit)
      : state_(std::make_shared<State>()), thread_([permit, state = state_] {
          state->trying = true;
          permit->Enter();
          state->entered = true;
          permit->Leave();
        }) {}
  ~Contender() {
    if (state_->entered)
      thread_.join();
    else
      thread_.detach();
  }
  bool EntersWithin(std::chrono::milliseconds limit) const {
    return Within(limit, [this] { return state_->entered.load(); });
  }
  // Whether it has reached Enter and, a while later, is still held there.
  bool WaitsAtTheDoor() const {
    if (!Within(10s, [this] { return state_->trying.load(); })) return false;
    std::this_thread::sleep_for(100ms);
    return !state_->entered;
  }

 private:
  struct State {
    std::atomic<bool> trying{false}, entered{false};
  };
  std::shared_ptr<State> state_;
  std::thread thread_;
};

TEST(PermitTest, SecondThreadWaitsUntilHolderLeaves) {
  const auto permit = std::make_shared<许可证类>();
  permit->Enter();
  Contender other(permit);
  EXPECT_TRUE(other.WaitsAtTheDoor());
  permit->Leave();
  EXPECT_TRUE(other.EntersWithin(10s));
}

// The holder's own thread enters twice, so a permit that is not re-entrant
// holds that thread, not the test's.
TEST(PermitTest, HolderEntersTwiceAndMustLeaveTwice) {
  const auto permit = std::make_shared<许可证类>();
  std::atomic<int> step{0};     // how far the holder got
  std::atomic<int> allowed{0};  // how far the test lets it go
  std::thread holder([permit, &step, &allowed] {
    permit->Enter();
    permit->Enter();
    step = 1;
    while (allowed < 1) std::this_thread::sleep_for(1ms);
    permit->Leave();
    step = 2;
    while (allowed < 2) std::this_thread::sleep_for(1ms);
    permit->Leave();
    step = 3;
  });
  if (!Within(10s, [&] { return step == 1; })) {
    holder.detach();  // held at its second Enter for good
    FAIL() << "the holder could not enter a second time";
  }
  Contender other(permit);
  allowed = 1;
  EXPECT_TRUE(Within(10s, [&] { return step == 2; }));
  EXPECT_TRUE(other.WaitsAtTheDoor()) << "let in while the holder still held it once";
  allowed = 2;
  holder.join();
  EXPECT_TRUE(other.EntersWithin(10s));
}

TEST(PermitTest, DifferentPermitsDoNotBlockEachOther) {
  const auto first = std::make_shared<许可证类>();
  const auto second = std::make_shared<许可证类>();
  first->Enter();
  Contender other(second);
  // Checked while the first is still held; leaving it before the check lets
  // the contender in even if the two permits were one lock.
  const bool enteredWhileFirstHeld = other.EntersWithin(10s);
  first->Leave();
  EXPECT_TRUE(enteredWhileFirstHeld);
}

}  // namespace
}  // namespace yunfan

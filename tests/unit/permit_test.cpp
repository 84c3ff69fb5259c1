#include "bitmap/permit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace yunfan {
namespace {

using namespace std::chrono_literals;

// Starts a thread that enters the permit, records that it got in, and leaves.
class Contender {
 public:
  explicit Contender(许可证类& permit)
      : thread_([&permit, this] {
          permit.Enter();
          entered_ = true;
          permit.Leave();
        }) {}
  ~Contender() { thread_.join(); }
  bool entered() const { return entered_; }
  // A bounded wait: a permit that wrongly keeps the thread out fails the test
  // instead of hanging it.
  bool EntersWithin(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!entered_) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

 private:
  std::atomic<bool> entered_{false};
  std::thread thread_;
};

TEST(PermitTest, SecondThreadWaitsUntilHolderLeaves) {
  许可证类 permit;
  permit.Enter();
  Contender other(permit);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(other.entered());
  permit.Leave();
  EXPECT_TRUE(other.EntersWithin(10s));
}

TEST(PermitTest, HolderEntersTwiceAndMustLeaveTwice) {
  许可证类 permit;
  permit.Enter();
  permit.Enter();
  Contender other(permit);
  permit.Leave();
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(other.entered());
  permit.Leave();
  EXPECT_TRUE(other.EntersWithin(10s));
}

TEST(PermitTest, DifferentPermitsDoNotBlockEachOther) {
  许可证类 first;
  许可证类 second;
  first.Enter();
  Contender other(second);
  // Checked while the first is still held; leaving it before the check lets
  // the contender in even if the two permits were one lock.
  const bool enteredWhileFirstHeld = other.EntersWithin(10s);
  first.Leave();
  EXPECT_TRUE(enteredWhileFirstHeld);
}

}  // namespace
}  // namespace yunfan

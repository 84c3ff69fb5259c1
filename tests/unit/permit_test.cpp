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
  void WaitUntilEntered() const {
    while (!entered_) std::this_thread::sleep_for(1ms);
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
  other.WaitUntilEntered();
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
  other.WaitUntilEntered();
}

TEST(PermitTest, DifferentPermitsDoNotBlockEachOther) {
  许可证类 first;
  许可证类 second;
  first.Enter();
  Contender other(second);
  other.WaitUntilEntered();
  first.Leave();
}

}  // namespace
}  // namespace yunfan

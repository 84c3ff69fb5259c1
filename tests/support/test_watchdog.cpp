// Ends a test binary whose current test has run far too long, naming that
// test. A hung case otherwise leaves only a ctest timeout for the whole
// binary, with no word of which case it was, and loses every case after it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The longest cases wait at most 150 s for table-sim's rounds.
std::chrono::seconds CaseLimit() {
  if (const char* text = std::getenv("YF_TEST_CASE_LIMIT_S")) {
    const long seconds = std::strtol(text, nullptr, 10);
    if (seconds > 0) return std::chrono::seconds(seconds);
  }
  return std::chrono::seconds(300);
}

class Watchdog : public testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const testing::UnitTest&) override {
    thread_ = std::thread([this] { Watch(); });
  }
  void OnTestStart(const testing::TestInfo& test) override {
    std::lock_guard lock(mutex_);
    name_ = std::string(test.test_suite_name()) + "." + test.name();
    started_ = Clock::now();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    name_.clear();
  }
  void OnTestProgramEnd(const testing::UnitTest&) override {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Watch() {
    const std::chrono::seconds limit = CaseLimit();
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return ending_; })) {
      if (name_.empty() || Clock::now() - started_ < limit) continue;
      // stdout is where ctest and the failure lists look for "[  FAILED  ]".
      std::printf("[  FAILED  ] %s (still running after %lld s; the watchdog ends the run)\n",
                  name_.c_str(), static_cast<long long>(limit.count()));
      std::fflush(stdout);
      std::_Exit(124);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::string name_;           // under mutex_: the case running, if any
  Clock::time_point started_;  // under mutex_
  bool ending_ = false;        // under mutex_
  std::thread thread_;
};

// Registered before main runs; GoogleTest owns and deletes the listener.
const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  return true;
}();

}  // namespace

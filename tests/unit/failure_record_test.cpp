// The thread's failure record: what each thread recorded stays its own, long
// reasons are cut whole, and threads that record and end leave nothing
// behind that a later allocation could trip over.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"

namespace yunfan {
namespace failure_record_test {

TEST(FailureRecordTest, RecordsClearsAndKeepsEachThreadsOwn) {
  ClearLastFailure();
  EXPECT_TRUE(LastFailure().empty());
  EXPECT_EQ(LastFailure().ToString(), "");
  RecordFailure("GetClientRect", "invalid window handle (1400)");
  std::thread([] {
    EXPECT_TRUE(LastFailure().empty());
    RecordFailure("XOpenDisplay", "no display");
  }).join();
  EXPECT_EQ(LastFailure().ToString(), "GetClientRect: invalid window handle (1400)");
  ClearLastFailure();
  EXPECT_TRUE(LastFailure().empty());
}

TEST(FailureRecordTest, AVeryLongReasonIsCutBetweenCharacters) {
  // Three bytes a character: a cut in the middle of one keeps none of it.
  std::string reason;
  for (int i = 0; i < 2000; ++i) reason += "窗";
  RecordFailure("FindWindow", reason);
  const std::string kept = LastFailure().reason;
  EXPECT_GT(kept.size(), 1000u);
  EXPECT_LT(kept.size(), reason.size());
  EXPECT_EQ(kept.size() % 3, 0u);
  EXPECT_EQ(kept, reason.substr(0, kept.size()));
  ClearLastFailure();
}

// Worker threads record failures and end all the time while others allocate;
// a record freed at thread exit before it is destroyed corrupted the heap.
TEST(FailureRecordTest, ThreadsThatRecordAndEndWhileOthersAllocate) {
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop.load()) {
      std::vector<std::unique_ptr<char[]>> blocks;
      for (int i = 0; i < 64; ++i) blocks.emplace_back(new char[i % 2 ? 2200 : 64]{});
    }
  });
  for (int i = 0; i < 500; ++i)
    std::thread([i] { RecordFailure("PostMessageW", std::string(100 + i, 'x')); }).join();
  stop.store(true);
  churn.join();
  SUCCEED();
}

}  // namespace
}  // namespace yunfan

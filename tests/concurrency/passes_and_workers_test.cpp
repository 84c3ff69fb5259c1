// Passes of the table cycles on two threads at once, as the start button and
// the timer run them, with the worker threads they start, all over one
// BotState. Built under ThreadSanitizer too, where any unsynchronised access
// among them fails the run.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/worker_threads.h"
#include "bot/table_cycles.h"

namespace yunfan {
namespace passes_and_workers_test {

constexpr WindowHandle kFiveTables[] = {WindowHandle(0x500), WindowHandle(0x501)},
                       kTongbiTable{0x700};
constexpr int32_t kWidth = 97, kHeight = 89;

struct PostedClick {
  WindowHandle window;
  MatchPoint at;
};

// A table whose buttons come and go with every search, so that each pass
// stores other slots than the last while workers are reading them.
class BusyTable : public CycleEnvironment {
 public:
  explicit BusyTable(WorkerThreads& workers) : workers_(workers) {}

  WindowHandle FindFivePlayerTable() override {
    return kFiveTables[lookups_.fetch_add(1, std::memory_order_relaxed) % 2];
  }
  WindowHandle FindTongbiTable() override { return kTongbiTable; }
  void FindTemplates(std::span<const std::span<const uint8_t>> pictures, WindowHandle,
                     const PictureFound& found) override {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const uint32_t n = searches_.fetch_add(1, std::memory_order_relaxed);
      found(i, n % 3 == 0 ? MatchPoint{}
                          : MatchPoint{static_cast<int32_t>(n % kWidth),
                                       static_cast<int32_t>(n % kHeight)});
    }
  }
  void Click(WindowHandle window, MatchPoint at) override {
    std::lock_guard lock(mutex_);
    clicks_.push_back({window, at});
  }
  void Pause() override { std::this_thread::yield(); }
  bool IsChecked(TableOption option) override {
    return options_[static_cast<std::size_t>(option)].load(std::memory_order_relaxed) != 0;
  }
  int32_t DrawChip() override {
    return 1 + static_cast<int32_t>(draws_.fetch_add(1, std::memory_order_relaxed) % 4);
  }
  void StartWorker(std::function<void()> work) override { workers_.Start(std::move(work)); }

  // The user clicking a check box while passes run.
  void Toggle(TableOption option) {
    options_[static_cast<std::size_t>(option)].fetch_xor(1, std::memory_order_relaxed);
  }
  std::vector<PostedClick> clicks() {
    std::lock_guard lock(mutex_);
    return clicks_;
  }

 private:
  WorkerThreads& workers_;
  std::atomic<uint32_t> lookups_{0}, searches_{0}, draws_{0};
  std::array<std::atomic<int>, 4> options_{};  // 1 checked
  std::mutex mutex_;
  std::vector<PostedClick> clicks_;
};

bool IsCoordinate(int32_t value, int32_t limit) {
  return value == -1 || (value >= 0 && value < limit);
}

TEST(PassesAndWorkersTest, RunTogetherOverOneStateAndAreJoinedBeforeItGoes) {
  auto state = std::make_unique<BotState>();
  WorkerThreads workers;
  BusyTable table(workers);
  FivePlayerCycle cycle(*state, table);

  std::atomic<bool> passesDone{false};
  std::thread user([&] {
    for (int i = 0; !passesDone.load(); ++i) {
      table.Toggle(static_cast<TableOption>(i % 4));
      std::this_thread::yield();
    }
  });
  const auto passes = [&] {
    for (int i = 0; i < 200; ++i) {
      cycle.RunFivePlayerCycle();
      if (i % 8 == 0) RunTongbiCycle(table);
    }
  };
  std::thread startThread(passes);
  passes();  // the timer's passes, on the window thread
  startThread.join();
  passesDone.store(true);
  user.join();

  // What the exit routine does: every worker is waited for, then the state
  // goes; a worker left running would now read freed memory.
  workers.StopAndJoin();
  state.reset();

  const std::vector<PostedClick> clicks = table.clicks();
  EXPECT_GT(clicks.size(), 400u);
  for (const PostedClick& click : clicks) {
    EXPECT_TRUE(click.window == kFiveTables[0] || click.window == kFiveTables[1] ||
                click.window == kTongbiTable);
    // Each coordinate is one a search returned, or -1, whichever pass wrote it.
    EXPECT_TRUE(IsCoordinate(click.at.x, kWidth) && IsCoordinate(click.at.y, kHeight));
  }
}

// Whether `count` pieces of work are under way at once within a while.
bool MeetWithin(std::atomic<int>& arrived, int count) {
  arrived.fetch_add(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (arrived.load() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  return arrived.load() >= count;
}

// Whether every thread the workers made waits for work within a while.
bool AllWaitWithin(WorkerThreads& workers) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (workers.WaitingCount() < workers.ThreadCount() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  return workers.WaitingCount() == workers.ThreadCount();
}

// Pieces started together run side by side, even on threads kept from
// earlier work; pieces one after another reuse the threads that are done.
// Each round starts once the threads are back waiting, so that no piece
// needs a thread of its own only because it came sooner than one was back.
TEST(PassesAndWorkersTest, WorkRunsSideBySideOnThreadsKeptForTheNext) {
  WorkerThreads workers;
  constexpr std::size_t kTogether = 3;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(AllWaitWithin(workers));
    std::atomic<int> arrived{0}, met{0}, done{0};
    for (std::size_t i = 0; i < kTogether; ++i)
      workers.Start([&] {
        met.fetch_add(MeetWithin(arrived, static_cast<int>(kTogether)) ? 1 : 0);
        done.fetch_add(1);
      });
    while (done.load() < static_cast<int>(kTogether)) std::this_thread::yield();
    EXPECT_EQ(met.load(), static_cast<int>(kTogether)) << "a piece waited behind another";
  }
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(AllWaitWithin(workers));
    std::atomic<bool> done{false};
    workers.Start([&] { done.store(true); });
    while (!done.load()) std::this_thread::yield();
  }
  // Made for the first pieces side by side, and none since.
  EXPECT_EQ(workers.ThreadCount(), kTogether);
  workers.StopAndJoin();
  EXPECT_EQ(workers.ThreadCount(), 0u);
}

TEST(PassesAndWorkersTest, NothingStartsOnceStopped) {
  WorkerThreads workers;
  std::atomic<int> ran{0};
  workers.Start([&] { workers.Start([&] { ran.fetch_add(1); }); });
  workers.StopAndJoin();
  const int before = ran.load();
  workers.Start([&] { ran.fetch_add(1); });
  workers.StopAndJoin();
  EXPECT_EQ(ran.load(), before);
}

}  // namespace passes_and_workers_test
}  // namespace yunfan

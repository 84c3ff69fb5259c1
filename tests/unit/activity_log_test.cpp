#include "app/activity_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

namespace yunfan {
namespace activity_log_test {

using namespace std::chrono;

TEST(ActivityLogTest, LineIsUtcTimeToTheMillisecondThenTheEvent) {
  struct Case {
    sys_time<milliseconds> when;
    std::string line;
  } cases[] = {
      {sys_days{2024y / May / 1} + 12h + 34min + 56s + 789ms,
       "2024-05-01T12:34:56.789Z table 7 (tongbi)\n"},
      {sys_days{1999y / December / 31} + 23h + 59min + 59s + 999ms,
       "1999-12-31T23:59:59.999Z table 7 (tongbi)\n"},
      {sys_days{2030y / January / 2}, "2030-01-02T00:00:00.000Z table 7 (tongbi)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ActivityLine(c.when, "table 7 (tongbi)"), c.line);
}

TEST(ActivityLogTest, EventsSayWhatWasFoundAndWhatFailed) {
  const WindowHandle table(4194311);
  struct Case {
    std::string event, expected;
  } cases[] = {
      {TableEvent("five-player", table), "table 4194311 (five-player)"},
      {TableEvent("tongbi", WindowHandle()), "no table (tongbi)"},
      {SearchEvent("HintTemplate", table, {120, 340}),
       "search HintTemplate in 4194311: at 120 340"},
      {SearchEvent("Chip7Template", WindowHandle(), {}), "search Chip7Template in 0: not found"},
      {NearSearchEvent("HintTemplate", table, {120, 340}, 12, 946, 125),
       "search HintTemplate in 4194311: near 120 340, 12 of 946 pixels unlike (scale 125)"},
      {ClickEvent(table, {120, 340}, true, ""), "click 4194311 at 120 340"},
      {ClickEvent(table, {-1, -1}, false, "XSendEvent: BadWindow (invalid Window parameter) (3)"),
       "click 4194311 at -1 -1 (a picture not found, clicked all the same as the cycle does: "
       "the point lies outside the client area, so the table ignores it) failed: XSendEvent: "
       "BadWindow (invalid Window parameter) (3)"},
      {ClickEvent(table, {-1, -1}, true, ""),
       "click 4194311 at -1 -1 (a picture not found, clicked all the same as the cycle does: "
       "the point lies outside the client area, so the table ignores it)"},
      {ClickEvent(table, {5, 6}, false, ""), "click 4194311 at 5 6 failed: no reason given"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.event, c.expected);
}

// Lines written at once from several threads each arrive whole, after what
// the file held before.
TEST(ActivityLogTest, ThreadsWriteWholeLinesAppended) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("activity-log-test-" +
                     std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".log");
  std::ofstream(path) << "earlier\n";
  const std::u8string utf8 = path.u8string();
  std::string why;
  auto log = ActivityLog::Open(std::string(utf8.begin(), utf8.end()), why);
  ASSERT_TRUE(log);
  constexpr int kThreads = 4, kLines = 200;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kLines; ++i)
          log->Write("thread " + std::to_string(t) + " line " + std::to_string(i) +
                     std::string(100, 'x'));
      });
  }
  std::vector<std::string> lines;
  {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "earlier");
  std::set<std::string> seen;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    ASSERT_GT(line.size(), 25u);
    EXPECT_EQ(line[10], 'T');
    EXPECT_EQ(line.substr(23, 2), "Z ");
    EXPECT_TRUE(line.ends_with(std::string(100, 'x'))) << line;
    seen.insert(line.substr(25));
  }
  EXPECT_EQ(seen.size(), std::size_t{kThreads * kLines});
  log.reset();
  std::filesystem::remove(path);
}

// A log in a folder not yet made gets the folder; a path that cannot be a
// log says the system's reason, not only the path.
TEST(ActivityLogTest, MakesItsFolderAndGivesTheReasonItCannotOpen) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() /
      ("activity-log-open-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  const auto text = [](const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  };
  std::string why;
  EXPECT_TRUE(ActivityLog::Open(text(root / "new" / "deeper" / "bot.log"), why)) << why;
  EXPECT_TRUE(fs::is_regular_file(root / "new" / "deeper" / "bot.log"));

  std::ofstream(root / "plain-file") << "x";
  struct Case {
    fs::path path;
    std::string reasonHas;
  };
  const Case cases[] = {
      {root / "new", "it is a folder"},
      {root / "plain-file" / "bot.log", "cannot make the folder"},
  };
  for (const Case& c : cases) {
    why.clear();
    EXPECT_EQ(ActivityLog::Open(text(c.path), why), nullptr) << text(c.path);
    EXPECT_NE(why.find(c.reasonHas), std::string::npos) << why;
    // The system's words follow the path.
    EXPECT_NE(why.find(": "), std::string::npos) << why;
  }
  fs::remove_all(root);
}

}  // namespace activity_log_test
}  // namespace yunfan

// The library's notices: passed on once each, to the sink of the moment.
#include "core/notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace yunfan {
namespace notices_test {

TEST(NoticesTest, EachIsPassedOnOnceToTheSinkOfTheMoment) {
  Notice("given before any sink");
  std::vector<std::string> seen;
  SetNoticeSink([&](std::string_view text) { seen.emplace_back(text); });
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {
      for (int j = 0; j < 50; ++j) Notice("notice " + std::to_string(j % 3));
    });
  for (std::thread& thread : threads) thread.join();
  Notice("given before any sink");
  SetNoticeSink({});
  Notice("given after the sink went");
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"given before any sink", "notice 0", "notice 1",
                                            "notice 2"}));
}

}  // namespace
}  // namespace yunfan

#include "app/title_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace yunfan {
namespace {

// The titles the window is asked to show as the bot is started, finds or
// misses tables and is stopped: only changes, and nothing from a pass that
// ends after stop.
TEST(TitleStatusTest, TitleFollowsRunningAndTable) {
  std::vector<std::string> shown;
  TitleStatus status("Bot", [&shown](std::string title) { shown.push_back(std::move(title)); });
  status.TableLookedFor(true);  // not started: nothing
  status.Started();
  status.TableLookedFor(false);
  status.TableLookedFor(false);
  status.TableLookedFor(true);
  status.Stopped();
  status.TableLookedFor(true);  // a pass that was under way
  status.Stopped();
  status.Started();
  EXPECT_EQ(shown, (std::vector<std::string>{"Bot — 运行中", "Bot — 运行中 · 未找到牌桌",
                                             "Bot — 运行中 · 已找到牌桌", "Bot", "Bot — 运行中"}));
}

}  // namespace
}  // namespace yunfan

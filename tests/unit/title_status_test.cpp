#include "app/title_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace yunfan {
namespace title_status_test {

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

// Why the bot is blind stays in the title until it changes, and a table
// that is gone takes it away: "found" never hides it.
TEST(TitleStatusTest, ProblemShowsBesideTheFoundTable) {
  std::vector<std::string> shown;
  TitleStatus status("Bot", [&shown](std::string title) { shown.push_back(std::move(title)); });
  status.Started();
  status.TableLookedFor(true);
  status.Health("牌桌被遮挡：xterm");
  status.TableLookedFor(true);  // the next pass: the problem stays
  status.Health("");
  status.Health("牌桌画面为单一颜色");
  status.TableLookedFor(false);
  EXPECT_EQ(shown,
            (std::vector<std::string>{
                "Bot — 运行中", "Bot — 运行中 · 已找到牌桌",
                "Bot — 运行中 · 已找到牌桌 · 牌桌被遮挡：xterm", "Bot — 运行中 · 已找到牌桌",
                "Bot — 运行中 · 已找到牌桌 · 牌桌画面为单一颜色", "Bot — 运行中 · 未找到牌桌"}));
}

// A pass with neither table kind ticked searches nothing, and the title says
// so rather than only "running"; the next pass that looks clears it.
TEST(TitleStatusTest, SaysWhenNoTableKindIsTicked) {
  std::vector<std::string> shown;
  TitleStatus status("Bot", [&shown](std::string title) { shown.push_back(std::move(title)); });
  status.Started();
  status.TableLookedFor(true);
  status.Health("牌桌被遮挡：xterm");
  status.NoModeChecked();
  status.NoModeChecked();
  status.TableLookedFor(true);
  status.Stopped();
  status.NoModeChecked();  // a pass that was under way
  const std::string none = std::string("Bot — 运行中 · ") + kNoModeChecked;
  EXPECT_EQ(shown, (std::vector<std::string>{"Bot — 运行中", "Bot — 运行中 · 已找到牌桌",
                                             "Bot — 运行中 · 已找到牌桌 · 牌桌被遮挡：xterm", none,
                                             "Bot — 运行中 · 已找到牌桌", "Bot"}));
}

}  // namespace title_status_test
}  // namespace yunfan

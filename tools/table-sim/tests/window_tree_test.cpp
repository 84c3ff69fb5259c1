#include "tools/table-sim/window_tree.h"

#include <gtest/gtest.h>

namespace yunfan::table_sim {
namespace window_tree_test {

// Each decoy breaks exactly one mark of the real table and leaves the others
// as they are, in both modes.
TEST(TableSimWindowTree, EachDecoyMissesByOneMark) {
  struct Case {
    Mode mode;
    Decoy decoy;
    std::string tableTitle;
    std::string frameTitle;
    bool framePanel;
  };
  const std::vector<Case> cases{
      {Mode::kFive, Decoy::kNone, "斗牛1百场 ", "游戏框架", false},
      {Mode::kTongbi, Decoy::kNone, "通比牛牛新手场", "游戏框架", false},
      {Mode::kFive, Decoy::kNoTrailingSpace, "斗牛1百场", "游戏框架", false},
      {Mode::kTongbi, Decoy::kNoTrailingSpace, "通比牛牛新手场", "游戏框架", false},
      {Mode::kFive, Decoy::kNoGameFrame, "斗牛1百场 ", "游戏框架X", false},
      {Mode::kTongbi, Decoy::kNoGameFrame, "通比牛牛新手场", "游戏框架X", false},
      {Mode::kFive, Decoy::kGrandchildGameFrame, "斗牛1百场 ", "游戏框架", true},
      {Mode::kTongbi, Decoy::kGrandchildGameFrame, "通比牛牛新手场", "游戏框架", true},
      // The gallery poses as the five-player table, decoys and all.
      {Mode::kGallery, Decoy::kNone, "斗牛1百场 ", "游戏框架", false},
      {Mode::kGallery, Decoy::kNoTrailingSpace, "斗牛1百场", "游戏框架", false},
      {Mode::kGallery, Decoy::kNoGameFrame, "斗牛1百场 ", "游戏框架X", false},
      {Mode::kGallery, Decoy::kGrandchildGameFrame, "斗牛1百场 ", "游戏框架", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ModeName(c.mode)) + " decoy " +
                 std::to_string(static_cast<int>(c.decoy)));
    const WindowTree tree = TableWindowTree(c.mode, c.decoy);
    EXPECT_EQ(tree.tableTitle, c.tableTitle);
    EXPECT_EQ(tree.frameTitle, c.frameTitle);
    EXPECT_EQ(tree.framePanel, c.framePanel);
  }
}

}  // namespace
}  // namespace yunfan::table_sim

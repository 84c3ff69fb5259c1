#include "tools/table-sim/window_tree.h"

namespace yunfan::table_sim {
namespace {

constexpr char kFiveTitle[] = "斗牛1百场 ";
constexpr char kTongbiTitle[] = "通比牛牛新手场";
constexpr char kFrameTitle[] = "游戏框架";

std::string TableTitle(Mode mode, Decoy decoy) {
  // The gallery poses as a five-player table, so that table's locator finds it.
  std::string title = mode == Mode::kTongbi ? kTongbiTitle : kFiveTitle;
  // A locator that trims titles or matches a prefix takes this window; an
  // exact one must not.
  if (decoy == Decoy::kNoTrailingSpace && !title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

}  // namespace

WindowTree TableWindowTree(Mode mode, Decoy decoy) {
  WindowTree tree;
  tree.tableTitle = TableTitle(mode, decoy);
  tree.frameTitle = kFrameTitle;
  // One character more: a locator matching by prefix takes it, an exact one
  // must not.
  if (decoy == Decoy::kNoGameFrame) tree.frameTitle += 'X';
  tree.framePanel = decoy == Decoy::kGrandchildGameFrame;
  return tree;
}

}  // namespace yunfan::table_sim

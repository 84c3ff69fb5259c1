#pragma once

#include <string>

#include "tools/table-sim/options.h"

namespace yunfan::table_sim {

// The classes of the table's windows, as the bot's locators look for them.
inline constexpr char kTableClass[] = "qmzr3.14159265358979323846264338";
inline constexpr char kGameFrameClass[] = "HELLO";
// Only the grandchild decoy has a panel between the table and the frame.
inline constexpr char kPanelClass[] = "TABLE_PANEL";
inline constexpr char kPanelTitle[] = "panel";

// The titles and nesting of the table's windows (UTF-8). Both window systems
// build from this, so that a decoy is the same near miss everywhere.
struct WindowTree {
  std::string tableTitle;
  std::string frameTitle;
  bool framePanel = false;  // the frame is the table's grandchild, inside a panel
};

WindowTree TableWindowTree(Mode mode, Decoy decoy);

}  // namespace yunfan::table_sim

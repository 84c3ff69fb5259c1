#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/handles.h"
#include "tests/support/child_process.h"
#include "tests/support/json_lines.h"

namespace yunfan::testing_support {

// The stand-in table client, started for one test and ended after it. It
// logs one JSON object a line: "ready", "phase", "mouse" and "exit" events.
class TableSim {
 public:
  // Starts table-sim with `arguments` and a log file of its own, and waits
  // until its window is shown. Null when it did not come up.
  static std::unique_ptr<TableSim> Start(std::vector<std::string> arguments);
  ~TableSim();

  WindowHandle gameFrame() const { return gameFrame_; }
  // The table's process id, as the window system knows its windows' owner.
  uint32_t processId() const { return processId_; }
  std::vector<Json> Log() const { return ReadJsonLines(logPath_); }
  std::vector<Json> Events(std::string_view kind) const;

  // Waits until at least `count` events of `kind` follow the first `skip`;
  // returns those that follow (possibly fewer when the time ran out).
  std::vector<Json> WaitForEvents(
      std::string_view kind, std::size_t skip, std::size_t count,
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // The last phase event: which buttons are shown where.
  Json CurrentPhase() const;

  std::optional<int> WaitForExit(std::chrono::milliseconds timeout) {
    return process_->WaitForExit(timeout);
  }

 private:
  TableSim() = default;
  std::unique_ptr<ChildProcess> process_;
  std::string logPath_;
  WindowHandle gameFrame_;
  uint32_t processId_ = 0;
};

// Lets the display settle after windows appear, move or change.
void SettleDisplay();

// Left presses the table logged that hit no button and are not the cycle's
// deliberate click at (-1, -1) (which the table logs at (-1, -2)): a click
// meant for another window, for where a button was before the window
// changed, or for a place taken for a button that was not there. Each as "X
// Y in PHASE of round N". A press on a picture of the phase just before is
// not one: a pass that saw that phase clicks after its workers' clicks moved
// the table on, when a loaded machine runs the next pass early.
std::vector<std::string> PressesOffButtons(const TableSim& sim);

}  // namespace yunfan::testing_support

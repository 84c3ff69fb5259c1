#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/handles.h"
#include "tests/support/child_process.h"

namespace yunfan::testing_support {

// `yunfan --cut`, started for one test and closed by it, driven as a person
// would: xdotool moves the pointer, presses and drags on its window.
class CutterProgram {
 public:
  // Starts `yunfan --cut` with the arguments; null when its window did not
  // come up. What it prints goes to files of its own.
  static std::unique_ptr<CutterProgram> Start(const std::vector<std::string>& arguments);
  ~CutterProgram();

  WindowHandle window() const { return window_; }

  void Click(Point client);
  // Presses at `from`, moves in steps to `to` and lets go there.
  void Drag(Point from, Point to);
  // Keys as xdotool names them ("s", "shift+Right"), typed into its window.
  void Keys(const std::string& keys);

  // What it has printed on its standard error so far.
  std::string Err() const;

  struct Ended {
    int code;
    std::string out, err;
  };
  // Clicks `closeButton` and waits for the program to end; std::nullopt when
  // it still ran.
  std::optional<Ended> CloseWith(Point closeButton);

 private:
  CutterProgram() = default;
  std::optional<Point> OnScreen(Point client) const;
  std::unique_ptr<ChildProcess> process_;
  WindowHandle window_;
  std::filesystem::path out_, err_;
};

}  // namespace yunfan::testing_support

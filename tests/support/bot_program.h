#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bgra_image.h"
#include "core/handles.h"
#include "platform/window.h"
#include "tests/support/child_process.h"

namespace yunfan::testing_support {

// Client points of the main window's controls (their middles, or their boxes).
namespace control_point {
inline constexpr Point kFivePlayerRadio{26, 32}, kTongbiRadio{30, 128}, kGrabBanker{28, 52},
    kChangeTable{29, 76}, kExtraFeatures{122, 33}, kSlamOutLook{202, 43}, kRandomBet{202, 67},
    kStart{212, 131}, kStop{292, 130};
// On the usage label, where a click does nothing but give the window the
// focus.
inline constexpr Point kUsageLabel{200, 280};
}  // namespace control_point

// The bot program, started for one test and closed by it, driven as a person
// would: xdotool moves the pointer and clicks its controls.
class BotProgram {
 public:
  // How often it makes a pass: as a user has it, or quickly (through
  // YF_SOAK_TICK_MS) for a test that plays whole rounds and asks nothing of
  // the pace. Not for a test that counts clicks off the buttons: a pass that
  // comes before the clicks of the one before it have moved the table on
  // clicks where the buttons were.
  enum class Pace { kUsual, kQuick };

  // Null when its main window did not come up. The window is found by its
  // plain title, which it has until start is pressed.
  static std::unique_ptr<BotProgram> Start(const std::vector<std::string>& arguments = {},
                                           Pace pace = Pace::kUsual);

#ifndef _WIN32
  // Runs the program to its end with DISPLAY unset, or naming `display` when
  // given (one where no server listens): exit code and stderr.
  struct Ended {
    int code;
    std::string err;
  };
  static std::optional<Ended> RunWithoutDisplay(const std::vector<std::string>& arguments = {},
                                                const std::string& display = {});
#endif

  // Runs the program without waiting for a window (--check,
  // --export-pictures, a refused start): its exit code, or std::nullopt when
  // it was still running after `timeout` and was ended.
  static std::optional<int> RunToEnd(const std::vector<std::string>& arguments,
                                     std::chrono::seconds timeout);

  // What such a run printed on its standard output and error, and its exit
  // code.
  struct Printed {
    int code;
    std::string out, err;
  };
  // RunToEnd, keeping what the program printed; std::nullopt when it did not
  // start or still ran after `timeout`.
  static std::optional<Printed> RunToEndPrinting(const std::vector<std::string>& arguments,
                                                 std::chrono::seconds timeout);

  WindowHandle window() const { return window_; }

  void Click(Point control);

  // What the screen shows of the window's client area, once it is steady.
  BgraImage ClientScreenshot() const;

  // Closes the window as a person would and waits for the program to end:
  // its exit code, or std::nullopt while it still runs.
  std::optional<int> Close();

 private:
  BotProgram() = default;
  std::unique_ptr<ChildProcess> process_;
  WindowHandle window_;
};

}  // namespace yunfan::testing_support

#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/main_window.h"

namespace yunfan {

// The controls of the main window, by the names the form gives them.
enum ControlId : int {
  选择框1 = 1,   // grab the banker
  选择框2 = 2,   // change table
  选择框3 = 3,   // look for the slam-out buttons
  选择框4 = 4,   // random chip
  选择框5 = 5,   // extra features
  单选框1 = 11,  // five-player table
  单选框2 = 12,  // tongbi table
  分组框1 = 21,
  分组框2 = 22,
  分组框3 = 23,
  标签1 = 31,
  标签2 = 32,
  按钮1 = 41,  // start
  按钮2 = 42,  // stop
};

// The main window's title as the form gives it; the bot's status is shown
// after it while it runs.
inline constexpr char kMainWindowTitle[] = "云帆桌伴V2.0 永久免费";

// What the window's events run.
struct FormHandlers {
  std::function<void()> OnStartClicked;
  std::function<void()> OnStopClicked;
  std::function<void()> OnTimerTick;
  std::function<void()> OnExtraFeaturesClicked;
  std::function<void()> OnMainWindowDestroying;
};

// The four start pages, one of which opens when the window goes away; set
// at build time (YF_PROMOTIONAL_PAGES).
const std::array<std::string, 4>& PromotionalPages();

// The main window as the form describes it: title, size, icon, every control
// with its caption, position, size, parent and initial state.
platform::WindowDescription MainWindowForm(FormHandlers handlers);

}  // namespace yunfan

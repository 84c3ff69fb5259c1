#include "platform/x11/display.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "core/failure.h"

namespace yunfan::platform::x11 {
namespace {

thread_local ErrorTrap* currentTrap = nullptr;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

// Xlib ends the process after this handler returns, with exit(), whose
// destructors of statics would run while the worker threads still use them.
// The program ends here instead, at once, with one line that says why.
int EndOnLostDisplay(Display* display) {
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) {
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    const std::string message = std::string(program_invocation_short_name) + ": the X display \"" +
                                (name != nullptr ? name : "") +
                                "\" went away (the X server ended or closed the connection)\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
  }
  std::_Exit(kLostDisplayExitCode);
}

// An error read while a trap is set may answer a request sent before it (one
// that was never waited for, such as a posted event): only the trap's own
// requests count against it.
int RecordError(Display* display, XErrorEvent* event) {
  ErrorTrap* trap = currentTrap;
  if (trap != nullptr && trap->display_ == display && event->serial >= trap->firstRequest_ &&
      trap->errorCode_ == 0)
    trap->errorCode_ = event->error_code;
  return 0;
}

Display* Connection() {
  static std::once_flag opened;
  static std::unique_ptr<Display, DisplayCloser> display;
  std::call_once(opened, [] {
    XInitThreads();
    display.reset(XOpenDisplay(nullptr));
    // Errors are reported through ErrorTrap; outside one they are ignored.
    if (display) XSetErrorHandler(RecordError);
    XSetIOErrorHandler(EndOnLostDisplay);
  });
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    RecordFailure("XOpenDisplay", std::string("cannot open the X display \"") +
                                      (name != nullptr ? name : "") + "\"");
  }
  return display.get();
}

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), outer_(currentTrap), firstRequest_(NextRequest(display)) {
  currentTrap = this;
}

ErrorTrap::~ErrorTrap() {
  if (!answered_) XSync(display_, False);
  currentTrap = outer_;
}

bool ErrorTrap::failed(std::string_view call) {
  XSync(display_, False);
  answered_ = true;
  return Report(call);
}

bool ErrorTrap::failedBeforeReply(std::string_view call) {
  answered_ = true;
  return Report(call);
}

bool ErrorTrap::refused(int status, std::string_view call) {
  if (failedBeforeReply(call)) return true;
  if (status == 0) RecordFailure(call, "refused by the X server");
  return status == 0;
}

bool ErrorTrap::erred() {
  XSync(display_, False);
  answered_ = true;
  return errorCode_ != 0;
}

bool ErrorTrap::Report(std::string_view call) {
  if (errorCode_ == 0) return false;
  char text[128] = {};
  XGetErrorText(display_, errorCode_, text, sizeof text);
  RecordFailure(call, std::string(text) + " (" + std::to_string(errorCode_) + ")");
  return true;
}

}  // namespace yunfan::platform::x11

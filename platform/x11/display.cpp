#include "platform/x11/display.h"

#include <memory>
#include <mutex>

namespace yunfan::platform::x11 {
namespace {

thread_local ErrorTrap* currentTrap = nullptr;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

int RecordError(Display*, XErrorEvent* event) {
  if (currentTrap != nullptr && currentTrap->errorCode_ == 0)
    currentTrap->errorCode_ = event->error_code;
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
  });
  return display.get();
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(currentTrap) {
  currentTrap = this;
}

ErrorTrap::~ErrorTrap() {
  if (!answered_) XSync(display_, False);
  currentTrap = outer_;
}

bool ErrorTrap::failed() {
  XSync(display_, False);
  answered_ = true;
  return errorCode_ != 0;
}

bool ErrorTrap::failedBeforeReply() {
  answered_ = true;
  return errorCode_ != 0;
}

}  // namespace yunfan::platform::x11

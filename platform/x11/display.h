#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string_view>
#include <type_traits>

namespace yunfan::platform::x11 {

// The process's one connection to the X server ($DISPLAY), opened on first
// use with Xlib's thread support and closed at exit. Null without a display;
// the thread's last failure then says which display could not be opened.
Display* Connection();

// Records the X errors that requests made in its scope cause on this thread
// (errors of requests sent before it are not its own),
// instead of Xlib's default of ending the process (a dead window is an
// ordinary input here). failed() syncs first, so every earlier request has
// been answered; the trap syncs once more when it ends, unless its last word
// came from failed() or failedBeforeReply(). Both record an error as the
// thread's last failure of `call`, in words.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  bool failed(std::string_view call);
  // For a request that waits for its reply: every error up to it has come
  // in with the reply, so no extra round trip is needed to know.
  bool failedBeforeReply(std::string_view call);
  // For a request that waits for its reply and returns a status: true, with
  // the failure recorded, when it caused an error or returned 0.
  bool refused(int status, std::string_view call);
  // Whether a request in its scope caused an error, recording nothing: for
  // a request whose error is an answer, not a failure.
  bool erred();

 private:
  Display* display_;
  ErrorTrap* outer_;
  unsigned long firstRequest_;  // the serial of the first request in its scope
  bool Report(std::string_view call);

  int errorCode_ = 0;
  bool answered_ = false;  // no request has been sent since the last sync or reply
  friend int RecordError(Display*, XErrorEvent*);
};

int RecordError(Display* display, XErrorEvent* event);

// When the X server ends or drops a connection: says so on stderr and ends
// the process with kLostDisplayExitCode, without running exit's destructors.
// Every connection of the process shares it; Connection() installs it.
inline constexpr int kLostDisplayExitCode = 1;
[[noreturn]] int EndOnLostDisplay(Display* display);

// Frees what Xlib allocated, on every path.
struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

// A graphics context, freed on every path.
struct GcDeleter {
  Display* display;
  void operator()(GC gc) const { XFreeGC(display, gc); }
};
using GcPtr = std::unique_ptr<std::remove_pointer_t<GC>, GcDeleter>;

}  // namespace yunfan::platform::x11

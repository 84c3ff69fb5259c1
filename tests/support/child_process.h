#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/handles.h"

namespace yunfan::testing_support {

// Whether this is the Windows build running under Wine (scripts/xvfb-env
// sets the prefix): some Win32 behaviour differs there across processes.
inline bool UnderWine() {
#ifdef _WIN32
  return std::getenv("WINEPREFIX") != nullptr;
#else
  return false;
#endif
}

// Files a started program's standard output and error go to (made or
// emptied), so that a test can read what it printed; an empty path leaves
// that stream as the test's own.
struct OutputFiles {
  std::string out, err;
};

// A program the tests start, e.g. the stand-in table client. It is ended and
// reaped when the object goes away, so no test leaves a process behind.
class ChildProcess {
 public:
  static std::unique_ptr<ChildProcess> Start(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const OutputFiles& output = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit code, or std::nullopt while it still runs after `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  void Terminate();

 private:
  struct Native;
  explicit ChildProcess(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
  std::optional<int> exitCode_;
};

// Runs xdotool with the arguments, as a person at the desktop would use it,
// and waits for it; from the Windows build too, through Wine.
void RunXdotool(const std::string& arguments);

// Hides a window of another program, as that program may hide it. Wine keeps
// its own account of which windows are shown, which an X client's unmap does
// not reach, so the Windows build asks the system itself.
void HideWindow(WindowHandle window);

}  // namespace yunfan::testing_support

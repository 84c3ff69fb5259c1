#include "tests/support/bot_program.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "core/path_text.h"
#include "platform/main_window.h"
#include "tests/support/file_content.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/shown_client_area.h"
#include "tests/support/table_sim.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace yunfan::testing_support {

using namespace std::chrono_literals;

namespace {
// Time enough for a pass and for the table to show what its click changed.
constexpr char kQuickPassMilliseconds[] = "250";
}  // namespace

std::unique_ptr<BotProgram> BotProgram::Start(const std::vector<std::string>& arguments,
                                              Pace pace) {
  std::unique_ptr<BotProgram> bot(new BotProgram);
  {
    const ScopedVariable tick("YF_SOAK_TICK_MS",
                              pace == Pace::kQuick ? kQuickPassMilliseconds : "");
    bot->process_ = ChildProcess::Start(YF_YUNFAN, arguments);
  }
  for (int i = 0; bot->process_ && i < 200 && !bot->window_; ++i) {
    std::this_thread::sleep_for(100ms);
    bot->window_ = platform::FindWindowByClassAndTitle({}, platform::kMainWindowClass,
                                                       "云帆桌伴V2.0 永久免费");
  }
  if (!bot->window_) return nullptr;
  std::this_thread::sleep_for(500ms);
  return bot;
}

std::optional<int> BotProgram::RunToEnd(const std::vector<std::string>& arguments,
                                        std::chrono::seconds timeout) {
  const auto process = ChildProcess::Start(YF_YUNFAN, arguments);
  if (!process) return std::nullopt;
  return process->WaitForExit(timeout);
}

std::optional<BotProgram::Printed> BotProgram::RunToEndPrinting(
    const std::vector<std::string>& arguments, std::chrono::seconds timeout) {
  // Files of this run's own: test processes may run side by side in one
  // temporary folder.
  const std::string name = "yunfan-printed-" + std::to_string(std::random_device{}());
  const std::filesystem::path out = std::filesystem::temp_directory_path() / (name + ".out");
  const std::filesystem::path err = std::filesystem::temp_directory_path() / (name + ".err");
  std::optional<int> code;
  {
    const auto process = ChildProcess::Start(YF_YUNFAN, arguments, {PathText(out), PathText(err)});
    if (!process) return std::nullopt;
    code = process->WaitForExit(timeout);
  }
  Printed printed{code.value_or(-1), ContentOf(out), ContentOf(err)};
  std::error_code ignored;
  std::filesystem::remove(out, ignored);
  std::filesystem::remove(err, ignored);
  if (!code) return std::nullopt;
  return printed;
}

#ifndef _WIN32
std::optional<BotProgram::Ended> BotProgram::RunWithoutDisplay(
    const std::vector<std::string>& arguments, const std::string& display) {
  // The words are the test's own: plain options, quoted all the same.
  std::string command = display.empty() ? "env -u DISPLAY" : "env DISPLAY='" + display + "'";
  command += " '" YF_YUNFAN "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  FILE* pipe = popen((command + " 2>&1 >/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  Ended ended{0, {}};
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) ended.err += buffer;
  const int status = pclose(pipe);
  ended.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}
#endif

void BotProgram::Click(Point control) {
  const auto at = platform::ClientToScreen(window_, control);
  if (!at) return;
  RunXdotool("mousemove " + std::to_string(at->x) + " " + std::to_string(at->y) + " click 1");
  // Away from the window, so that nothing is drawn hovered.
  RunXdotool("mousemove 1919 1079");
  std::this_thread::sleep_for(300ms);
}

BgraImage BotProgram::ClientScreenshot() const { return SteadyClientArea(window_); }

// Alt+F4, which Wine or the window manager turns into a close; on a bare X
// server nothing does, and the window is asked to close instead. The window
// is clicked first, as a person would: Wine without a window manager keeps
// the focus on a window opened later whatever the X focus says.
std::optional<int> BotProgram::Close() {
  RunXdotool("search --name V2.0 windowfocus");
  Click(control_point::kUsageLabel);
  RunXdotool("key alt+F4");
  auto code = process_->WaitForExit(5s);
  if (!code) {
    RunXdotool("search --name V2.0 windowclose");
    code = process_->WaitForExit(15s);
  }
  return code;
}

}  // namespace yunfan::testing_support

/*
 * Runs test programs through posix_spawn and works the desktop by calling xdotool. Start hands the
 * new pid to a ChildProcess, and WaitForExit polls that pid and reaps it. The exit code is stored
 * once known, and from then on the pid is neither signalled nor waited for, since the system may
 * reuse it. Destroying an object whose child hasn't been reaped terminates it and waits up to ten
 * seconds.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/child_process.h"

// Passed to posix_spawn, so a child sees variables the test set just before Start.
extern char** environ;

namespace yunfan::testing_support {

struct ChildProcess::Native {
  pid_t pid = 0;
};

ChildProcess::ChildProcess(std::unique_ptr<Native> native) : native_(std::move(native)) {}

namespace {

// What the child opens in place of its standard streams before it runs.
class SpawnFileActions {
 public:
  explicit SpawnFileActions(const OutputFiles& output) {
    posix_spawn_file_actions_init(&actions_);
    Redirect(STDOUT_FILENO, output.out);
    Redirect(STDERR_FILENO, output.err);
  }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  void Redirect(int stream, const std::string& path) {
    if (!path.empty())
      posix_spawn_file_actions_addopen(&actions_, stream, path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const OutputFiles& output) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into words, which must therefore be complete by now and outlive the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  auto native = std::make_unique<Native>();
  const SpawnFileActions actions(output);
  // posix_spawn returns its error instead of setting errno, and doesn't search PATH.
  if (const int error = posix_spawn(&native->pid, program.c_str(), actions.get(), nullptr,
                                    argv.data(), environ)) {
    std::fprintf(stderr, "%s could not be started: %s\n", program.c_str(), std::strerror(error));
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(native)));
}

ChildProcess::~ChildProcess() {
  if (!exitCode_) {
    Terminate();
    WaitForExit(std::chrono::seconds(10));
  }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exitCode_) {
    int status = 0;
    if (waitpid(native_->pid, &status, WNOHANG) == native_->pid) {
      // A child ended by a signal reports 128 plus its number: SIGTERM, 15, gives 143.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // Checked after waitpid, so even a zero timeout looks once.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return exitCode_;
}

void ChildProcess::Terminate() {
  if (!exitCode_) kill(native_->pid, SIGTERM);
}

void RunXdotool(const std::string& arguments) {
  // The string passes through the shell, which splits and expands it.
  [[maybe_unused]] const int status = std::system(("xdotool " + arguments).c_str());
}

void HideWindow(WindowHandle window) {
  RunXdotool("windowunmap " + std::to_string(window.value()));
}

}  // namespace yunfan::testing_support

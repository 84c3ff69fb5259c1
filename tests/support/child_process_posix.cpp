#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/child_process.h"

extern char** environ;

namespace yunfan::testing_support {

struct ChildProcess::Native {
  pid_t pid = 0;
};

ChildProcess::ChildProcess(std::unique_ptr<Native> native) : native_(std::move(native)) {}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  auto native = std::make_unique<Native>();
  if (const int error =
          posix_spawn(&native->pid, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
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
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return exitCode_;
}

void ChildProcess::Terminate() {
  if (!exitCode_) kill(native_->pid, SIGTERM);
}

void RunXdotool(const std::string& arguments) {
  [[maybe_unused]] const int status = std::system(("xdotool " + arguments).c_str());
}

}  // namespace yunfan::testing_support

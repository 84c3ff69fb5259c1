// A background process, as clipboard tools leave one behind: the child
// starts the work, tells the parent over a pipe whether it started (and why
// not), and lingers in a session of its own with its standard streams on
// /dev/null, so nothing waiting for the parent's output waits for it.
#include "platform/background.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/failure.h"

namespace yunfan::platform {
namespace {

// Sends the whole text, retrying what was cut short or interrupted.
void WriteAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

void DetachStandardStreams() {
  const int null = open("/dev/null", O_RDWR);
  if (null < 0) return;
  for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
  if (null > 2) close(null);
}

[[noreturn]] void RunChild(int report, const std::function<bool()>& start,
                           const std::function<void()>& linger) {
  setsid();
  DetachStandardStreams();
  const bool started = start();
  // "1", or "0" with the call and the reason on two lines.
  std::string outcome(started ? "1" : "0");
  if (!started) {
    const Failure failure = LastFailure();
    outcome.append(failure.call).append("\n").append(failure.reason);
  }
  WriteAll(report, outcome);
  close(report);
  if (started) linger();
  _exit(0);
}

}  // namespace

bool StartInBackground(const std::function<bool()>& start, const std::function<void()>& linger) {
  int ends[2];
  if (pipe(ends) != 0) {
    RecordFailure("pipe", std::strerror(errno));
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    RecordFailure("fork", std::strerror(errno));
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (child == 0) {
    close(ends[0]);
    RunChild(ends[1], start, linger);
  }
  close(ends[1]);
  const std::string report = ReadAll(ends[0]);
  close(ends[0]);
  if (report == "1") return true;
  if (report.size() > 1) {
    const std::size_t split = report.find('\n', 1);
    RecordFailure(report.substr(1, split - 1),
                  split == std::string::npos ? std::string() : report.substr(split + 1));
  } else {
    RecordFailure("StartInBackground", "the background process ended before it started");
  }
  // A child that failed has ended or is ending: reap it.
  waitpid(child, nullptr, 0);
  return false;
}

}  // namespace yunfan::platform

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win32/wide_text.h"
#include "tests/support/child_process.h"

namespace yunfan::testing_support {
namespace {

using platform::win32::Widen;

// Quotes one argument the way the C runtime splits a command line.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

struct ChildProcess::Native {
  PROCESS_INFORMATION info{};
  ~Native() {
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
  }
};

ChildProcess::ChildProcess(std::unique_ptr<Native> native) : native_(std::move(native)) {}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
  std::wstring commandLine = Quoted(Widen(program));
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Widen(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  auto native = std::make_unique<Native>();
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &native->info)) {
    std::fprintf(stderr, "%s could not be started: CreateProcessW failed (%lu)\n", program.c_str(),
                 GetLastError());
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
  if (!exitCode_ && WaitForSingleObject(native_->info.hProcess,
                                        static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(native_->info.hProcess, &code);
    exitCode_ = static_cast<int>(code);
  }
  return exitCode_;
}

void ChildProcess::Terminate() {
  if (!exitCode_) TerminateProcess(native_->info.hProcess, 143);
}

// Wine starts a Linux program with "start /unix"; /wait waits for it but
// does not pass its exit code on.
void RunXdotool(const std::string& arguments) {
  [[maybe_unused]] const int status =
      std::system(("start /wait /unix /usr/bin/xdotool " + arguments).c_str());
}

}  // namespace yunfan::testing_support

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

// A file the child inherits as one of its standard streams, made or emptied;
// none (null) for an empty path or one that cannot be made.
struct InheritedFile {
  explicit InheritedFile(const std::string& path) {
    if (path.empty()) return;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    handle = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "%s could not be made (%lu)\n", path.c_str(), GetLastError());
      handle = nullptr;
    }
  }
  ~InheritedFile() {
    if (handle) CloseHandle(handle);
  }
  InheritedFile(const InheritedFile&) = delete;
  InheritedFile& operator=(const InheritedFile&) = delete;
  HANDLE handle = nullptr;
};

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
                                                  const std::vector<std::string>& arguments,
                                                  const OutputFiles& output) {
  std::wstring commandLine = Quoted(Widen(program));
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Widen(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  const InheritedFile out(output.out), err(output.err);
  // Handed over only when one is asked for: the standard handles then come
  // from the startup information, all three at once.
  const bool redirected = out.handle || err.handle;
  if (redirected) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.handle ? out.handle : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = err.handle ? err.handle : GetStdHandle(STD_ERROR_HANDLE);
  }
  auto native = std::make_unique<Native>();
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, redirected ? TRUE : FALSE, 0,
                      nullptr, nullptr, &startup, &native->info)) {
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

void HideWindow(WindowHandle window) {
  ShowWindow(reinterpret_cast<HWND>(window.value()), SW_HIDE);
}

}  // namespace yunfan::testing_support

/*
 * Makes a search for iexplore.exe find a recording program first: it is copied under that name
 * into a fresh directory, which goes to the front of PATH, and on Windows the system directory's
 * own copy is renamed. The environment is changed for the whole process, so a program has to be
 * started after Install to inherit it. The destructor puts PATH and the renamed file back.
 */
#include "tests/support/stub_browser.h"

#include <cstdlib>
#include <fstream>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

namespace yunfan::testing_support {
namespace {

constexpr const char* kRecordVariable = "YF_RECORD_ARGUMENTS_TO";
#ifdef _WIN32
constexpr const char* kPathSeparator = ";";
#else
constexpr const char* kPathSeparator = ":";
#endif

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  // The process's environment block and the C runtime's copy, which std::getenv reads, are both
  // set.
  SetEnvironmentVariableA(name, value.c_str());
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

std::filesystem::path FreshDirectory() {
  std::random_device random;
  auto directory =
      std::filesystem::temp_directory_path() / ("yunfan-stub-browser-" + std::to_string(random()));
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  // An empty path stands for failure, and Install tests for it.
  return error ? std::filesystem::path() : directory;
}

}  // namespace

std::unique_ptr<StubBrowser> StubBrowser::Install() {
  std::unique_ptr<StubBrowser> stub(new StubBrowser);
  stub->directory_ = FreshDirectory();
  if (stub->directory_.empty()) return nullptr;
  stub->record_ = stub->directory_ / "runs.txt";
  std::error_code error;
  std::filesystem::copy_file(YF_RECORD_ARGUMENTS, stub->directory_ / "iexplore.exe", error);
  // Returning null destroys `stub`, and its destructor undoes whatever MakeFoundFirst had already
  // changed.
  if (error || !stub->MakeFoundFirst()) return nullptr;
  SetVariable(kRecordVariable, stub->record_.string());
  return stub;
}

StubBrowser::~StubBrowser() {
  // The lookup is restored first, so that PATH does not name a directory already removed.
  RestoreLookup();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::vector<std::string> StubBrowser::Runs() const {
  std::vector<std::string> runs;
  // Before the first run there may be no file; getline then fails at once and the list is empty.
  std::ifstream file(record_);
  for (std::string line; std::getline(file, line);) runs.push_back(line);
  return runs;
}

bool StubBrowser::MakeFoundFirst() {
  const char* path = std::getenv("PATH");
  savedPath_ = path != nullptr ? path : "";
  SetVariable("PATH", directory_.string() + kPathSeparator + savedPath_);
  // Set before the returns below, so that a failure there still gets PATH restored.
  pathChanged_ = true;
#ifdef _WIN32
  // Wine's shell looks in the system directories before PATH, and Wine keeps
  // a browser of its own there: it is set aside while the stub is in use.
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  // The call returns 0 on failure, and the size it needs when the buffer is too small.
  if (length == 0 || length >= MAX_PATH) return false;
  const std::filesystem::path resident = std::filesystem::path(system) / "iexplore.exe";
  std::error_code error;
  if (std::filesystem::exists(resident, error)) {
    std::filesystem::rename(resident, resident.string() + ".yunfan-aside", error);
    if (error) return false;
    // Recorded only once the rename has succeeded, so RestoreLookup moves back nothing that was
    // not moved.
    setAside_ = resident;
  }
#endif
  return true;
}

void StubBrowser::RestoreLookup() {
  std::error_code ignored;
  if (!setAside_.empty())
    std::filesystem::rename(setAside_.string() + ".yunfan-aside", setAside_, ignored);
  // Clearing this and the flag below makes a second call do nothing.
  setAside_.clear();
  if (pathChanged_) SetVariable("PATH", savedPath_);
  pathChanged_ = false;
}

}  // namespace yunfan::testing_support

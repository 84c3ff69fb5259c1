#include "platform/appended_file.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "core/failure.h"
#include "core/path_text.h"
#include "platform/new_file.h"
#include "platform/win32/last_error.h"

namespace yunfan::platform {
namespace {

// Names taken by others are passed over; this many in a row is not chance.
constexpr int kNameAttempts = 16;

// Records the error with the file's name before the system's reason.
void Fail(std::string_view call, const std::filesystem::path& path, DWORD code) {
  win32::Failed(call, code);
  RecordFailure(call, PathText(path) + ": " + LastFailure().reason);
}

}  // namespace

struct AppendedFile::Native {
  HANDLE file = INVALID_HANDLE_VALUE;
  ~Native() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

AppendedFile::AppendedFile(std::unique_ptr<Native> native) : native_(std::move(native)) {}
AppendedFile::~AppendedFile() = default;

std::unique_ptr<AppendedFile> AppendedFile::Replace(const std::filesystem::path& path) {
  auto native = std::make_unique<Native>();
  std::filesystem::path temporary;
  for (int attempt = 0; attempt < kNameAttempts && native->file == INVALID_HANDLE_VALUE;
       ++attempt) {
    temporary = RandomNameBeside(path);
    // CREATE_NEW refuses a name that exists, a link included. Shared for
    // deleting, so that it can be renamed while open, and for reading, so
    // that the trace can be read while the bot runs.
    native->file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (native->file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      Fail("CreateFileW", temporary, GetLastError());
      return nullptr;
    }
  }
  if (native->file == INVALID_HANDLE_VALUE) {
    Fail("CreateFileW", temporary, ERROR_FILE_EXISTS);
    return nullptr;
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    CloseHandle(native->file);
    native->file = INVALID_HANDLE_VALUE;
    DeleteFileW(temporary.c_str());
    Fail("MoveFileExW", path, error);
    return nullptr;
  }
  return std::unique_ptr<AppendedFile>(new AppendedFile(std::move(native)));
}

bool AppendedFile::Append(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(native_->file, bytes.data(), chunk, &written, nullptr) || written == 0) {
      win32::Failed("WriteFile");
      return false;
    }
    bytes = bytes.subspan(written);
  }
  return true;
}

}  // namespace yunfan::platform

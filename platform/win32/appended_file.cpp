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
bool Fail(std::string_view call, const std::filesystem::path& path, DWORD code) {
  win32::Failed(call, code);
  RecordFailure(call, PathText(path) + ": " + LastFailure().reason);
  return false;
}

// The one owner of a file handle opened here.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  void Close() {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

bool IdentityOf(HANDLE file, uint64_t& volume, uint64_t& index, uint64_t& size) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return false;
  volume = information.dwVolumeSerialNumber;
  index = uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
  size = uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  return true;
}

}  // namespace

// No handle is held between appends, so that the file and its folder can be
// removed while the trace runs. A later file could be given the same number
// (Wine's are the inode numbers Linux hands out again), so the size this
// file has from the bytes written to it must match as well.
struct AppendedFile::Native {
  std::filesystem::path path;
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t size = 0;  // grows under Append, const to the caller
};

AppendedFile::AppendedFile(std::unique_ptr<Native> native) : native_(std::move(native)) {}
AppendedFile::AppendedFile(AppendedFile&&) noexcept = default;
AppendedFile& AppendedFile::operator=(AppendedFile&&) noexcept = default;
AppendedFile::~AppendedFile() = default;

std::optional<AppendedFile> AppendedFile::Replace(const std::filesystem::path& path) {
  std::filesystem::path temporary;
  HANDLE made = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kNameAttempts && made == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = RandomNameBeside(path);
    // CREATE_NEW refuses a name that exists, a link included.
    made = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      Fail("CreateFileW", temporary, GetLastError());
      return std::nullopt;
    }
  }
  if (made == INVALID_HANDLE_VALUE) {
    Fail("CreateFileW", temporary, ERROR_FILE_EXISTS);
    return std::nullopt;
  }
  FileHandle file(made);
  auto native = std::make_unique<Native>();
  native->path = path;
  if (!IdentityOf(file.get(), native->volume, native->index, native->size)) {
    const DWORD error = GetLastError();
    file.Close();
    DeleteFileW(temporary.c_str());
    Fail("GetFileInformationByHandle", temporary, error);
    return std::nullopt;
  }
  file.Close();
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    Fail("MoveFileExW", path, error);
    return std::nullopt;
  }
  return AppendedFile(std::move(native));
}

bool AppendedFile::Append(std::span<const uint8_t> bytes) const {
  // FILE_APPEND_DATA alone writes at the end; FILE_FLAG_OPEN_REPARSE_POINT
  // opens a link at the name itself, which is then not the file made.
  const std::filesystem::path& path = native_->path;
  FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return Fail("CreateFileW", path, GetLastError());
  uint64_t volume = 0, index = 0, size = 0;
  if (!IdentityOf(file.get(), volume, index, size))
    return Fail("GetFileInformationByHandle", path, GetLastError());
  if (volume != native_->volume || index != native_->index || size != native_->size) {
    RecordFailure("CreateFileW", PathText(path) + ": no longer the file that was made");
    return false;
  }
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0)
      return Fail("WriteFile", path, GetLastError());
    bytes = bytes.subspan(written);
    native_->size += written;
  }
  return true;
}

}  // namespace yunfan::platform

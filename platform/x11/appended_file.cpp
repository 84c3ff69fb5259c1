#include "platform/appended_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/failure.h"
#include "core/path_text.h"
#include "platform/new_file.h"

namespace yunfan::platform {
namespace {

// Names taken by others are passed over; this many in a row is not chance.
constexpr int kNameAttempts = 16;

bool Fail(std::string_view call, const std::filesystem::path& path, int error) {
  RecordFailure(call, PathText(path) + ": " + std::strerror(error));
  return false;
}

}  // namespace

// The descriptor stays open: it is what is written through, and it keeps
// the file's inode in use, so no other file can take its number and pass
// for it.
struct AppendedFile::Native {
  std::filesystem::path path;
  int fd = -1;
  ~Native() {
    if (fd >= 0) ::close(fd);
  }
};

AppendedFile::AppendedFile(std::unique_ptr<Native> native) : native_(std::move(native)) {}
AppendedFile::AppendedFile(AppendedFile&&) noexcept = default;
AppendedFile& AppendedFile::operator=(AppendedFile&&) noexcept = default;
AppendedFile::~AppendedFile() = default;

std::optional<AppendedFile> AppendedFile::Replace(const std::filesystem::path& path) {
  auto native = std::make_unique<Native>();
  native->path = path;
  std::filesystem::path temporary;
  for (int attempt = 0; attempt < kNameAttempts && native->fd < 0; ++attempt) {
    temporary = RandomNameBeside(path);
    // O_EXCL with O_CREAT refuses a name that exists, a link included.
    native->fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (native->fd < 0 && errno != EEXIST) {
      Fail("open", temporary, errno);
      return std::nullopt;
    }
  }
  if (native->fd < 0) {
    Fail("open", temporary, EEXIST);
    return std::nullopt;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail("rename", path, error);
    return std::nullopt;
  }
  return AppendedFile(std::move(native));
}

bool AppendedFile::Append(std::span<const uint8_t> bytes) const {
  const std::filesystem::path& path = native_->path;
  struct stat named {
  }, ours{};
  if (::lstat(path.c_str(), &named) != 0) return Fail("lstat", path, errno);
  if (::fstat(native_->fd, &ours) != 0) return Fail("fstat", path, errno);
  if (named.st_dev != ours.st_dev || named.st_ino != ours.st_ino) {
    RecordFailure("lstat", PathText(path) + ": no longer the file that was made");
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(native_->fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail("write", path, written < 0 ? errno : ENOSPC);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace yunfan::platform

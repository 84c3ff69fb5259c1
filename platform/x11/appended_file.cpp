#include "platform/appended_file.h"

#include <fcntl.h>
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

void Fail(std::string_view call, const std::filesystem::path& path, int error) {
  RecordFailure(call, PathText(path) + ": " + std::strerror(error));
}

}  // namespace

struct AppendedFile::Native {
  int file = -1;
  ~Native() {
    if (file >= 0) ::close(file);
  }
};

AppendedFile::AppendedFile(std::unique_ptr<Native> native) : native_(std::move(native)) {}
AppendedFile::~AppendedFile() = default;

std::unique_ptr<AppendedFile> AppendedFile::Replace(const std::filesystem::path& path) {
  auto native = std::make_unique<Native>();
  std::filesystem::path temporary;
  for (int attempt = 0; attempt < kNameAttempts && native->file < 0; ++attempt) {
    temporary = RandomNameBeside(path);
    // O_EXCL with O_CREAT refuses a name that exists, a link included.
    native->file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (native->file < 0 && errno != EEXIST) {
      Fail("open", temporary, errno);
      return nullptr;
    }
  }
  if (native->file < 0) {
    Fail("open", temporary, EEXIST);
    return nullptr;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail("rename", path, error);
    return nullptr;
  }
  return std::unique_ptr<AppendedFile>(new AppendedFile(std::move(native)));
}

bool AppendedFile::Append(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(native_->file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      RecordFailure("write", written < 0 ? std::strerror(errno) : "nothing was written");
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace yunfan::platform

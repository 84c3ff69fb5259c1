#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bot/button_templates.h"

namespace yunfan {

// The pictures each table's pass looks for, in the order it searches them.
std::span<const ButtonPicture> FivePlayerPictures();
std::span<const ButtonPicture> TongbiPictures();

// The largest side a user's own picture may have: a button, not a screen.
inline constexpr int32_t kMaxUserPictureSide = 512;

// The pictures the cycles look for: the ones the program carries, or a
// user's own files in place of some of them (a client we did not draw the
// pictures from). Each picture is held as the complete bytes of a BMP file,
// as the searches take it. Read-only once made, so any thread may read it.
class ButtonPictures {
 public:
  // The carried fifteen.
  ButtonPictures() = default;

  // The carried pictures with every file of `directory` named like one of
  // them ("QuickJoinTemplate.bmp" or ".png", the letters in any case, as
  // Windows names files) in its place. std::nullopt, with `why` naming the
  // file and the reason, when the folder cannot be read, two files name the
  // same picture, or a file does not decode or its header gives a side
  // larger than kMaxUserPictureSide (refused before its pixels are decoded).
  static std::optional<ButtonPictures> WithUserFiles(const std::filesystem::path& directory,
                                                     std::string& why);

  std::span<const uint8_t> Bytes(ButtonPicture picture) const;
  static std::string_view Name(ButtonPicture picture);
  static std::optional<ButtonPicture> FromName(std::string_view name);
  bool IsReplaced(ButtonPicture picture) const { return !own_[Index(picture)].empty(); }
  // The file that replaced the picture, or "" for a carried one.
  const std::string& SourceFile(ButtonPicture picture) const { return sources_[Index(picture)]; }
  // The picture whose bytes these are (the same storage), for the log.
  std::optional<ButtonPicture> Identify(std::span<const uint8_t> bytes) const;
  // A line for each file of the folder that replaces nothing ("ignored: F —
  // no picture of that name"), in the order of their names: a user who
  // misnamed a picture is told so at start instead of finding it unused.
  const std::vector<std::string>& Ignored() const { return ignored_; }

 private:
  static std::size_t Index(ButtonPicture picture) { return static_cast<std::size_t>(picture); }

  std::array<std::vector<uint8_t>, kButtonPictureCount> own_;  // empty: the carried one
  std::array<std::string, kButtonPictureCount> sources_;
  std::vector<std::string> ignored_;
};

// The carried fifteen, made once.
const ButtonPictures& CarriedPictures();

// What an export does with files already in the folder that give one of the
// pictures it writes (a user's own cut pictures, as WithUserFiles reads them).
enum class ExistingPictures {
  kRefuse,     // write nothing, and name them
  kWriteOver,  // replace them by the carried ones
};

enum class ExportResult {
  kWritten,
  kRefused,  // pictures of those names were there; nothing was written
  kFailed,   // a file could not be written
};

// Writes the carried pictures into `directory` (made when missing) as
// NAME.bmp, each through a new file renamed into place. Every name is checked
// before any file is written, so a refusal leaves the folder as it was.
// `why` names the files there (kRefused) or says what failed (kFailed).
ExportResult ExportCarriedPictures(const std::filesystem::path& directory,
                                   ExistingPictures existing, std::string& why);

}  // namespace yunfan

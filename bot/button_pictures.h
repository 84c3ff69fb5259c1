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
  // them ("QuickJoinTemplate.bmp" or ".png") in its place. std::nullopt,
  // with `why` naming the file and the reason, when the folder cannot be
  // read or a file does not decode or is larger than kMaxUserPictureSide.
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

 private:
  static std::size_t Index(ButtonPicture picture) { return static_cast<std::size_t>(picture); }

  std::array<std::vector<uint8_t>, kButtonPictureCount> own_;  // empty: the carried one
  std::array<std::string, kButtonPictureCount> sources_;
};

// The carried fifteen, made once.
const ButtonPictures& CarriedPictures();

// Writes the carried pictures into `directory` (made when missing) as
// NAME.bmp. False, with `why`, when a file cannot be written.
bool ExportCarriedPictures(const std::filesystem::path& directory, std::string& why);

}  // namespace yunfan

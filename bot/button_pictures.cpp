#include "bot/button_pictures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_encoder.h"
#include "bot/button_templates.h"
#include "bot/stored_picture_size.h"
#include "core/failure.h"
#include "core/path_text.h"
#include "platform/new_file.h"
#include "platform/picture.h"

namespace yunfan {
namespace {

using enum ButtonPicture;

constexpr ButtonPicture kFivePlayer[] = {
    kHint,      kNoGrab, kChangeTable, kContinue, kShowCards, kGrabBanker,   kChip7,
    kQuickJoin, kChip14, kChip29,      kChip59,   kSlamCards, kShowCardsAlt,
};
constexpr ButtonPicture kTongbi[] = {kTongbiSlamCards, kTongbiContinue, kQuickJoin};

// A button picture file is small; anything past this is not one.
constexpr std::uintmax_t kMaxUserFileBytes = std::uintmax_t{16} << 20;

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  std::string& why) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    why = error.message();
    return std::nullopt;
  }
  if (size > kMaxUserFileBytes) {
    why = "larger than " + std::to_string(kMaxUserFileBytes >> 20) + " MiB";
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (!file ||
      !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    why = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

std::string SideLimitText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) +
         " pixels: a button picture may be at most " + std::to_string(kMaxUserPictureSide) +
         " pixels a side";
}

bool IsWithinSideLimit(int64_t width, int64_t height) {
  return width <= kMaxUserPictureSide && height <= kMaxUserPictureSide;
}

// The picture decoded, so that a file that would match nothing is refused at
// start rather than found nowhere all night.
std::optional<BgraImage> DecodeUserPicture(std::span<const uint8_t> bytes, bool isBmp,
                                           std::string& why) {
  if (isBmp) {
    auto image = DecodeBmp(bytes);
    if (!image) why = "not a BMP file that can be read";
    return image;
  }
  ClearLastFailure();
  auto picture = platform::DecodePicture(bytes);
  if (!picture) {
    const std::string reason = LastFailure().reason;
    why = "not a PNG file that can be read" + (reason.empty() ? "" : " (" + reason + ")");
    return std::nullopt;
  }
  return std::move(picture->image);
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool HasPictureExtension(const std::filesystem::path& path) {
  const std::string extension = AsciiLower(PathText(path.extension()));
  return extension == ".bmp" || extension == ".png";
}

// The picture a name gives, whatever the case of its letters.
std::optional<ButtonPicture> PictureOfStem(const std::filesystem::path& path) {
  const std::string stem = AsciiLower(PathText(path.stem()));
  for (std::size_t i = 0; i < kButtonPictureCount; ++i)
    if (AsciiLower(AllButtonTemplates()[i].name) == stem) return static_cast<ButtonPicture>(i);
  return std::nullopt;
}

// The picture a file of the folder gives: NAME.bmp or NAME.png, in any case.
std::optional<ButtonPicture> PictureGivenBy(const std::filesystem::path& path) {
  return HasPictureExtension(path) ? PictureOfStem(path) : std::nullopt;
}

struct FolderEntry {
  std::filesystem::path path;
  bool isFile = false;  // a regular file, or a link to one
};

// The folder's entries in the order of their names, so that what is said of
// them comes in the same order everywhere.
std::optional<std::vector<FolderEntry>> ListFolder(const std::filesystem::path& directory,
                                                   std::string& why) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  std::vector<FolderEntry> listed;
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code typeError;
    listed.push_back({entries->path(), entries->is_regular_file(typeError)});
  }
  if (error) {
    why = PathText(directory) + ": " + error.message();
    return std::nullopt;
  }
  std::ranges::sort(listed, {}, &FolderEntry::path);
  return listed;
}

// Why a file that gives no picture is left alone, in words for the user.
std::string IgnoredLine(const std::filesystem::path& path) {
  return "ignored: " + PathText(path) + " — " +
         (PictureOfStem(path) ? std::string("only a .bmp or .png file replaces a picture")
                              : std::string("no picture of that name"));
}

// The BMP bytes the searches take for a user's file: a BMP as it is, a PNG
// as a 24-bit BMP of its pixels.
std::optional<std::vector<uint8_t>> LoadUserPicture(const std::filesystem::path& path,
                                                    std::string& why) {
  const bool isBmp = AsciiLower(PathText(path.extension())) == ".bmp";
  auto bytes = ReadWholeFile(path, why);
  if (!bytes) return std::nullopt;
  // A header may claim a picture whose pixels would take gigabytes: its size
  // is judged before a pixel is decoded.
  if (const auto stored = ReadStoredPictureSize(*bytes);
      stored && !IsWithinSideLimit(stored->width, stored->height)) {
    why = SideLimitText(stored->width, stored->height);
    return std::nullopt;
  }
  const auto image = DecodeUserPicture(*bytes, isBmp, why);
  if (!image) return std::nullopt;
  if (!IsWithinSideLimit(image->width, image->height)) {
    why = SideLimitText(image->width, image->height);
    return std::nullopt;
  }
  if (isBmp) return bytes;
  return EncodeBmp24(image->view());
}

}  // namespace

std::span<const ButtonPicture> FivePlayerPictures() { return kFivePlayer; }
std::span<const ButtonPicture> TongbiPictures() { return kTongbi; }

std::string_view ButtonPictures::Name(ButtonPicture picture) {
  return AllButtonTemplates()[Index(picture)].name;
}

std::optional<ButtonPicture> ButtonPictures::FromName(std::string_view name) {
  for (std::size_t i = 0; i < kButtonPictureCount; ++i)
    if (AllButtonTemplates()[i].name == name) return static_cast<ButtonPicture>(i);
  return std::nullopt;
}

std::span<const uint8_t> ButtonPictures::Bytes(ButtonPicture picture) const {
  const std::vector<uint8_t>& own = own_[Index(picture)];
  return own.empty() ? AllButtonTemplates()[Index(picture)].bytes : std::span<const uint8_t>(own);
}

std::optional<ButtonPicture> ButtonPictures::Identify(std::span<const uint8_t> bytes) const {
  for (std::size_t i = 0; i < kButtonPictureCount; ++i) {
    const auto picture = static_cast<ButtonPicture>(i);
    if (Bytes(picture).data() == bytes.data()) return picture;
  }
  return std::nullopt;
}

std::optional<ButtonPictures> ButtonPictures::WithUserFiles(const std::filesystem::path& directory,
                                                            std::string& why) {
  const auto entries = ListFolder(directory, why);
  if (!entries) return std::nullopt;
  ButtonPictures pictures;
  // Which file gives each picture, all settled before any is decoded: two
  // files for one picture are refused whatever either holds.
  std::array<std::filesystem::path, kButtonPictureCount> givers;
  for (const FolderEntry& entry : *entries) {
    const auto picture = PictureGivenBy(entry.path.filename());
    if (!picture) {
      // Folders, devices and the like are no one's misnamed picture.
      if (entry.isFile) pictures.ignored_.push_back(IgnoredLine(entry.path.filename()));
      continue;
    }
    std::filesystem::path& giver = givers[Index(*picture)];
    if (!giver.empty()) {
      why = PathText(giver) + " and " + PathText(entry.path) + " both give " +
            std::string(Name(*picture)) + ": keep one";
      return std::nullopt;
    }
    giver = entry.path;
  }
  for (std::size_t i = 0; i < kButtonPictureCount; ++i) {
    if (givers[i].empty()) continue;
    std::string reason;
    auto bytes = LoadUserPicture(givers[i], reason);
    if (!bytes) {
      why = PathText(givers[i]) + ": " + reason;
      return std::nullopt;
    }
    pictures.own_[i] = std::move(*bytes);
    pictures.sources_[i] = PathText(givers[i]);
  }
  return pictures;
}

const ButtonPictures& CarriedPictures() {
  static const ButtonPictures carried;
  return carried;
}

ExportResult ExportCarriedPictures(const std::filesystem::path& directory,
                                   ExistingPictures existing, std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    why = PathText(directory) + ": " + error.message();
    return ExportResult::kFailed;
  }
  const auto entries = ListFolder(directory, why);
  if (!entries) return ExportResult::kFailed;
  // Files that give a picture under a name other than the one written (other
  // letter case, or .png) would leave the folder with two files for it.
  std::array<std::vector<std::filesystem::path>, kButtonPictureCount> present;
  std::string presentText;
  for (const FolderEntry& entry : *entries) {
    const auto picture = PictureGivenBy(entry.path.filename());
    if (!picture) continue;
    present[static_cast<std::size_t>(*picture)].push_back(entry.path);
    presentText += (presentText.empty() ? "" : ", ") + PathText(entry.path.filename());
  }
  if (!presentText.empty() && existing == ExistingPictures::kRefuse) {
    why = PathText(directory) + " already holds " + presentText + "; nothing was written";
    return ExportResult::kRefused;
  }
  for (std::size_t i = 0; i < kButtonPictureCount; ++i) {
    const NamedTemplate& named = AllButtonTemplates()[i];
    const std::filesystem::path path = directory / (std::string(named.name) + ".bmp");
    ClearLastFailure();
    if (!platform::WriteThroughNewFile(path, named.bytes)) {
      why = LastFailure().reason;
      return ExportResult::kFailed;
    }
    for (const std::filesystem::path& other : present[i]) {
      // On a system that ignores case the other name may be this very file.
      std::error_code same;
      if (std::filesystem::equivalent(other, path, same) || same) continue;
      std::filesystem::remove(other, error);
      if (error) {
        why = PathText(other) + ": " + error.message();
        return ExportResult::kFailed;
      }
    }
  }
  return ExportResult::kWritten;
}

}  // namespace yunfan

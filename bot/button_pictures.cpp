#include "bot/button_pictures.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_encoder.h"
#include "bot/button_templates.h"
#include "core/failure.h"
#include "core/path_text.h"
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

// The BMP bytes the searches take for a user's file: a BMP as it is, a PNG
// as a 24-bit BMP of its pixels.
std::optional<std::vector<uint8_t>> LoadUserPicture(const std::filesystem::path& path,
                                                    std::string& why) {
  const bool isBmp = path.extension() == ".bmp";
  auto bytes = ReadWholeFile(path, why);
  if (!bytes) return std::nullopt;
  const auto image = DecodeUserPicture(*bytes, isBmp, why);
  if (!image) return std::nullopt;
  if (image->width > kMaxUserPictureSide || image->height > kMaxUserPictureSide) {
    why = std::to_string(image->width) + " x " + std::to_string(image->height) +
          " pixels: a button picture may be at most " + std::to_string(kMaxUserPictureSide) +
          " pixels a side";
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
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  if (error) {
    why = PathText(directory) + ": " + error.message();
    return std::nullopt;
  }
  ButtonPictures pictures;
  for (const auto& entry : entries) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".bmp" && path.extension() != ".png") continue;
    const auto picture = FromName(PathText(path.stem()));
    if (!picture) continue;
    std::string reason;
    auto bytes = LoadUserPicture(path, reason);
    if (!bytes) {
      why = PathText(path) + ": " + reason;
      return std::nullopt;
    }
    if (pictures.IsReplaced(*picture)) {
      why = PathText(path) + ": " + std::string(Name(*picture)) + " is already given by " +
            pictures.SourceFile(*picture);
      return std::nullopt;
    }
    pictures.own_[Index(*picture)] = std::move(*bytes);
    pictures.sources_[Index(*picture)] = PathText(path);
  }
  return pictures;
}

const ButtonPictures& CarriedPictures() {
  static const ButtonPictures carried;
  return carried;
}

bool ExportCarriedPictures(const std::filesystem::path& directory, std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    why = PathText(directory) + ": " + error.message();
    return false;
  }
  for (const NamedTemplate& named : AllButtonTemplates()) {
    const std::filesystem::path path = directory / (std::string(named.name) + ".bmp");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(named.bytes.data()),
               static_cast<std::streamsize>(named.bytes.size()));
    if (!file.flush()) {
      why = PathText(path) + ": cannot be written";
      return false;
    }
  }
  return true;
}

}  // namespace yunfan

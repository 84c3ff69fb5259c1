#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/bgra_image.h"
#include "platform/picture.h"

namespace yunfan::testing_support {

// A file's bytes; none when it cannot be read.
inline std::string ContentOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The picture a file holds (BMP, PNG, ...); std::nullopt when it holds none.
inline std::optional<BgraImage> PictureIn(const std::filesystem::path& path) {
  const std::string bytes = ContentOf(path);
  auto picture =
      platform::DecodePicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!picture) return std::nullopt;
  return std::move(picture->image);
}

}  // namespace yunfan::testing_support

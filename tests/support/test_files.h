#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/bgra_image.h"
#include "platform/picture.h"

namespace yunfan::testing_support {

// A path as the UTF-8 text a program's command line takes.
inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// An empty folder of the running test's own in the temporary folder, named
// after the test and `what`: emptied when the test runs again.
inline std::filesystem::path FreshFolder(const std::string& what) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? test->name() : "test";
  for (char& c : name)
    if (c == '/') c = '-';
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("yf-" + name + "-" + what);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The lines of a text file; none when it cannot be read.
inline std::vector<std::string> LinesOf(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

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

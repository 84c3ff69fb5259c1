#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_content.h"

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

}  // namespace yunfan::testing_support

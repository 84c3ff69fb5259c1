#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/yfvision_run.h"
#include "vision/image_library.h"

namespace yunfan::testing_support {

// yfvision's commands run in this process on files in a folder of the test's
// own, which goes with the test; the image library runs meanwhile, as the
// commands need it.
class YfvisionFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    ImageLibrary::Start();
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    dir_ = std::filesystem::temp_directory_path() /
           ("yfvision-" + std::to_string(tests.random_seed()) + "-" +
            tests.current_test_info()->test_suite_name() + "-" + tests.current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ImageLibrary::Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  static YfvisionOutcome Run(const std::vector<std::string>& arguments) {
    return RunYfvision(arguments);
  }

  // The path of a file in the folder, as the commands take it: UTF-8.
  std::string PathIn(const std::string& name) const {
    const std::u8string utf8 = (dir_ / name).u8string();
    return std::string(utf8.begin(), utf8.end());
  }

  // Writes a file into the folder and returns its path.
  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return PathIn(name);
  }

  std::filesystem::path dir_;
};

}  // namespace yunfan::testing_support

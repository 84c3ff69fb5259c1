#include "platform/appended_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "core/failure.h"

namespace yunfan {
namespace appended_file_test {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder()
      : path_(fs::temp_directory_path() /
              ("yf-appended-" + std::to_string(std::random_device()()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool Append(platform::AppendedFile& file, std::string_view text) {
  return file.Append({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The file at the name is a new one: another name of the file it replaced
// keeps that file's bytes, and every write lands at the name, after the
// ones before.
TEST(AppendedFileTest, ReplacesTheFileAndAppendsWhereItWasPlaced) {
  const Folder folder;
  const fs::path path = folder.path() / "lines.jsonl";
  std::ofstream(path, std::ios::binary) << "old";
  fs::create_hard_link(path, folder.path() / "old-name");
  auto file = platform::AppendedFile::Replace(path);
  ASSERT_NE(file, nullptr) << LastFailure().ToString();
  EXPECT_EQ(ReadAll(path), "");
  ASSERT_TRUE(Append(*file, "one\n"));
  ASSERT_TRUE(Append(*file, "two\n"));
  EXPECT_EQ(ReadAll(path), "one\ntwo\n");
  EXPECT_EQ(ReadAll(folder.path() / "old-name"), "old");
  // Nothing but the two names is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(AppendedFileTest, FolderThatIsNotThereIsNamedInTheFailure) {
  const Folder folder;
  ClearLastFailure();
  EXPECT_EQ(platform::AppendedFile::Replace(folder.path() / "missing" / "lines.jsonl"), nullptr);
  EXPECT_NE(LastFailure().reason.find("missing"), std::string::npos) << LastFailure().ToString();
}

#ifndef _WIN32
// A link planted at the name is replaced, never written through.
TEST(AppendedFileTest, LinkAtTheNameIsReplacedNotFollowed) {
  const Folder folder;
  const fs::path victim = folder.path() / "victim";
  std::ofstream(victim, std::ios::binary) << "the victim's own";
  const fs::path path = folder.path() / "lines.jsonl";
  fs::create_symlink(victim, path);
  auto file = platform::AppendedFile::Replace(path);
  ASSERT_NE(file, nullptr) << LastFailure().ToString();
  ASSERT_TRUE(Append(*file, "line\n"));
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadAll(path), "line\n");
  EXPECT_EQ(ReadAll(victim), "the victim's own");
}
#endif

}  // namespace appended_file_test
}  // namespace yunfan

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

bool Append(const platform::AppendedFile& file, std::string_view text) {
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
  ASSERT_TRUE(file) << LastFailure().ToString();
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
  EXPECT_FALSE(platform::AppendedFile::Replace(folder.path() / "missing" / "lines.jsonl"));
  EXPECT_NE(LastFailure().reason.find("missing"), std::string::npos) << LastFailure().ToString();
}

// What is put at the name after the file was made (another file, or, where
// the system lets anyone make one, a link to a file) is never written: the
// append fails and says so.
TEST(AppendedFileTest, WhatTookTheNameIsNotWritten) {
  const Folder folder;
  const fs::path path = folder.path() / "lines.jsonl";
  const fs::path other = folder.path() / "other";
  std::ofstream(other, std::ios::binary) << "another's own";
  auto file = platform::AppendedFile::Replace(path);
  ASSERT_TRUE(file) << LastFailure().ToString();
  const struct Case {
    const char* name;
    void (*put)(const fs::path& other, const fs::path& at);
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}},
      {"another file", [](const fs::path& from, const fs::path& at) { fs::copy_file(from, at); }},
#ifndef _WIN32
      {"a link", [](const fs::path& to, const fs::path& at) { fs::create_symlink(to, at); }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    c.put(other, path);
    ClearLastFailure();
    EXPECT_FALSE(Append(*file, "line\n"));
    EXPECT_NE(LastFailure().reason.find("lines.jsonl"), std::string::npos)
        << LastFailure().ToString();
    EXPECT_EQ(ReadAll(other), "another's own");
  }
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
  ASSERT_TRUE(file) << LastFailure().ToString();
  ASSERT_TRUE(Append(*file, "line\n"));
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadAll(path), "line\n");
  EXPECT_EQ(ReadAll(victim), "the victim's own");
}
#endif

}  // namespace appended_file_test
}  // namespace yunfan

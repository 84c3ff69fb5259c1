#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bitmap/bitmap_object.h"
#include "tools/yfvision/cli.h"
#include "vision/image_library.h"

namespace yunfan {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRed = 0x0000FF, kWhite = 0xFFFFFF;

struct Outcome {
  int code;
  std::string out, err;
};

class YfvisionTest : public testing::Test {
 protected:
  void SetUp() override {
    ImageLibrary::Start();
    dir_ = fs::temp_directory_path() /
           ("yfvision-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ImageLibrary::Stop();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static Outcome Run(std::vector<std::string> arguments) {
    std::ostringstream out, err;
    const int code = yfvision::Run(arguments, out, err);
    return {code, out.str(), err.str()};
  }

  // Writes a 24-bit picture, white but for the red pixels given, and returns
  // its path.
  std::string Write(const std::string& name, int32_t width, int32_t height,
                    std::vector<std::pair<int32_t, int32_t>> red) {
    新位图操作类 image;
    EXPECT_TRUE(image.CreateBlank(width, height, 24));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) image.WritePixel(x, y, kWhite);
    for (const auto& [x, y] : red) image.WritePixel(x, y, kRed);
    return WriteBytes(name, image.ToBmpFileBytes());
  }

  std::string WriteBytes(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  }

  fs::path dir_;
};

TEST_F(YfvisionTest, FindAndFindAll) {
  const std::string image = Write("image.bmp", 20, 10, {{3, 2}, {4, 2}, {15, 7}, {16, 7}});
  const std::string templ = Write("template.bmp", 2, 1, {{0, 0}, {1, 0}});
  const std::string absent = Write("absent.bmp", 3, 1, {{0, 0}, {1, 0}, {2, 0}});
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string out;
  } cases[] = {
      {{"find", image, templ}, 0, "16 7\n"},  // the lowest place comes first
      {{"find-all", image, templ}, 0, "16 7\n4 2\n"},
      {{"find", image, absent}, 1, "-1 -1\n"},
      {{"find-all", image, absent}, 1, ""},
      {{"colour", image, "0x0000ff"}, 0, "15 7\n16 7\n3 2\n4 2\n"},
      {{"colour", image, "0x00FF00"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2]);
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(YfvisionTest, ConvertWritesAFileOfTheAskedDepth) {
  const std::string image = Write("in.bmp", 5, 3, {{0, 0}});
  const std::string out = (dir_ / "out.bmp").string();
  ASSERT_EQ(Run({"convert", image, out}).code, 0);
  新位图操作类 converted;
  ASSERT_TRUE(converted.LoadFromBmpFile(out));
  std::ifstream file(out, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 30u);
  EXPECT_EQ(bytes[28], 8);  // bits per pixel
  EXPECT_EQ(bytes.size(), 14u + 40 + 1024 + 8 * 3);
  EXPECT_EQ(Run({"convert", image, out, "--bits", "4"}).code, 0);
}

TEST_F(YfvisionTest, BadInputNamesTheCulpritAndExitsTwo) {
  const std::string image = Write("image.bmp", 4, 4, {});
  const std::string junk = WriteBytes("junk.bmp", Bytes{'B', 'M', 0, 0});
  const std::string missing = (dir_ / "missing.bmp").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string errorMentions;
  } cases[] = {
      {{"find", image, missing}, "missing.bmp: cannot read"},
      {{"find", junk, image}, "junk.bmp: not a BMP file"},
      {{"find", image}, "expected: find IMAGE TEMPLATE"},
      {{"colour", image, "red"}, "colour: not a number"},
      {{"colour", image, "0x1000000"}, "colour: must be"},
      {{"colour", image, "0xFF", "--tolerance"}, "--tolerance: 1 required"},
      {{"convert", image, "x.bmp", "--bits", "7"}, "--bits: must be 1, 4, 8, 16, 24 or 32"},
      {{"click", "12", "x", "3"}, "Could not convert: X = x"},
      {{"capture", "x.bmp", "--from-window"}, "--from-window requires --window"},
      {{"find", image, image, "--bits", "8"}, "unexpected: --bits 8"},
      {{"teleport"}, "unknown command 'teleport'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.errorMentions), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
}

// Values out of their range are refused before anything is done, naming the
// option and the range.
TEST_F(YfvisionTest, OutOfRangeValuesAreRefused) {
  const std::string image = Write("image.bmp", 4, 4, {});
  struct Case {
    std::vector<std::string> arguments;
    std::string errorMentions;
  } cases[] = {
      {{"colour", image, "0xFF", "--tolerance", "-1"},
       "--tolerance: Value -1 not in range 0 to 255"},
      {{"colour", image, "0xFF", "--tolerance", "256"}, "--tolerance: Value 256 not in range"},
      {{"click", "12", "1", "1", "--button", "0"}, "--button: Value 0 not in range 1 to 5"},
      {{"click", "12", "1", "1", "--button", "9"}, "--button: Value 9 not in range 1 to 5"},
      {{"click", "12", "1", "1", "--action", "0"}, "--action: Value 0 not in range 1 to 4"},
      {{"click", "12", "1", "1", "--action", "5"}, "--action: Value 5 not in range 1 to 4"},
      {{"click", "12", "2147483648", "1"}, "X = 2147483648"},
      {{"click", "0", "1", "1"}, "HANDLE: 0 names no window"},
      {{"click", "-3", "1", "1"}, "-3"},
      // The origin plus LEFT, or LEFT plus WIDTH, would wrap around in 32 bits.
      {{"capture", "x.bmp", "--rect", "2147483647", "0", "10", "10"}, "--rect: out of range"},
      {{"capture", "x.bmp", "--rect", "0", "2147483600", "1", "100"}, "--rect: out of range"},
      {{"capture", "x.bmp", "--rect", "0", "0", "-5", "10"}, "--rect: WIDTH and HEIGHT must be"},
      {{"capture", "x.bmp", "--rect", "0", "0", "10"}, "--rect: At least 4 required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.errorMentions), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
}

// A file larger than anything worth decoding is refused by its size, before
// it is read into memory (sparse, so the test takes no disk space).
TEST_F(YfvisionTest, HugeFileIsRefusedUnread) {
  const std::string small = Write("small.bmp", 4, 4, {});
  const std::string huge = WriteBytes("huge.bmp", {'B', 'M'});
  fs::resize_file(dir_ / "huge.bmp", std::uintmax_t{600} << 20);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"find", huge, small},
        {"find-all", small, huge},
        {"colour", huge, "0xFF"},
        {"convert", huge, (dir_ / "out.bmp").string()}}) {
    SCOPED_TRACE(arguments[0]);
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find("huge.bmp: too large to read (629145600 bytes"), std::string::npos)
        << outcome.err;
  }
}

// A window handle that names no window: the system refuses, and its reason
// is told after the command's own message, whether or not there is a display.
TEST_F(YfvisionTest, ClickToADeadWindowTellsTheSystemsReason) {
  const std::string told =
      "yfvision: click: the mouse action could not be posted to window 12345: ";
  for (const char* button : {"1", "2", "4"}) {
    SCOPED_TRACE(button);
    const Outcome outcome = Run({"click", "12345", "10", "10", "--button", button});
    EXPECT_EQ(outcome.code, 2);
    ASSERT_EQ(outcome.err.rfind(told, 0), 0u) << outcome.err;
    EXPECT_GT(outcome.err.size(), told.size() + 5) << "no reason given: " << outcome.err;
  }
}

TEST_F(YfvisionTest, HelpListsEveryCommand) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* command :
       {"find ", "find-all", "colour", "convert", "window", "capture", "click"})
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  EXPECT_EQ(Run({}).code, 2);
  // Each command's own help lists its options.
  const Outcome click = Run({"click", "--help"});
  EXPECT_EQ(click.code, 0);
  for (const char* word : {"HANDLE", "--button", "--action"})
    EXPECT_NE(click.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace yunfan

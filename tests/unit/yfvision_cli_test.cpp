#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "bitmap/bitmap_object.h"
#include "bitmap/palette.h"
#include "core/little_endian.h"
#include "tests/support/yfvision_files_test.h"
#include "tools/yfvision/cli.h"
#include "tools/yfvision/command.h"

namespace yunfan {
namespace yfvision_cli_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRed = 0x0000FF, kWhite = 0xFFFFFF;

using Outcome = testing_support::YfvisionOutcome;

class YfvisionTest : public testing_support::YfvisionFilesTest {
 protected:
  // Bad input: exit 2, nothing on stdout, one line on stderr that mentions
  // what was wrong.
  static void ExpectRefused(const std::vector<std::string>& arguments,
                            const std::string& errorMentions) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(errorMentions), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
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
};

// The text commands, each round trip through a file that render-text writes,
// so the glyphs are exactly those the searches render.
class YfvisionTextTest : public YfvisionTest {
 protected:
  // Runs render-text and returns the file written.
  std::string Render(const std::string& name, const std::string& text,
                     const std::vector<std::string>& style = {}) {
    std::vector<std::string> arguments{"render-text", PathIn(name), text};
    arguments.insert(arguments.end(), style.begin(), style.end());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out + outcome.err, "");
    return PathIn(name);
  }

  // The leftmost lit pixel of the lowest lit row, and the colours of the
  // picture: black and one other.
  struct Cell {
    int32_t width = 0, height = 0;
    std::optional<std::pair<int32_t, int32_t>> anchor;
    uint32_t glyphColour = 0;
    bool twoColours = true;
  };
  static Cell Examine(const std::string& path) {
    新位图操作类 image;
    EXPECT_TRUE(image.LoadFromBmpFile(path));
    Cell cell;
    cell.width = image.GetWidth();
    cell.height = image.GetHeight();
    for (int32_t y = cell.height - 1; y >= 0; --y)
      for (int32_t x = 0; x < cell.width; ++x) {
        const uint32_t colour = image.ReadPixel(x, y);
        if (colour == 0) continue;
        if (!cell.anchor) {
          cell.anchor = {x, y};
          cell.glyphColour = colour;
        }
        cell.twoColours = cell.twoColours && colour == cell.glyphColour;
      }
    return cell;
  }

  // A black picture with the cell at each of `places`.
  std::string Paste(const std::string& name, const std::string& cellPath, int32_t width,
                    int32_t height, const std::vector<std::pair<int32_t, int32_t>>& places) {
    新位图操作类 cell, image;
    EXPECT_TRUE(cell.LoadFromBmpFile(cellPath));
    EXPECT_TRUE(image.CreateBlank(width, height, 24));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) image.WritePixel(x, y, 0);
    for (const auto& [left, top] : places)
      for (int32_t y = 0; y < cell.GetHeight(); ++y)
        for (int32_t x = 0; x < cell.GetWidth(); ++x)
          image.WritePixel(left + x, top + y, cell.ReadPixel(x, y));
    return WriteBytes(name, image.ToBmpFileBytes());
  }
};

std::string Line(int32_t x, int32_t y) {
  return std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST_F(YfvisionTextTest, RenderedTextIsFoundAtItsAnchor) {
  const std::vector<std::vector<std::string>> styles = {
      {},
      {"--size", "14", "--bold"},
      {"--size", "20", "--italic", "--colour", "0x0000FF"},
      {"--font", "SimSun", "--colour", "0x00ff00"},
  };
  for (const std::vector<std::string>& style : styles) {
    SCOPED_TRACE(testing::PrintToString(style));
    const std::string cellPath = Render("cell.bmp", "Yf42", style);
    const Cell cell = Examine(cellPath);
    ASSERT_TRUE(cell.anchor);
    std::ifstream file(cellPath, std::ios::binary);
    const Bytes header((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(header.size(), 30u);
    EXPECT_EQ(header[28], 24);  // bits per pixel
    EXPECT_TRUE(cell.twoColours);
    const auto [ax, ay] = *cell.anchor;
    std::vector<std::string> search{"text", cellPath, "Yf42"};
    search.insert(search.end(), style.begin(), style.end());
    Outcome outcome = Run(search);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Line(ax, ay));

    // Twice in a larger picture: the lower place first, each at its anchor.
    search[1] = Paste("twice.bmp", cellPath, cell.width * 3, cell.height * 3,
                      {{2, 1}, {cell.width + 5, cell.height + 4}});
    search.push_back("--all");
    outcome = Run(search);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Line(cell.width + 5 + ax, cell.height + 4 + ay) + Line(2 + ax, 1 + ay));
    // --centre: the centre of each cell, by the rule find reports a centre.
    search.push_back("--centre");
    const int32_t cx = cell.width / 2, cy = (cell.height - 1) - cell.height / 2;
    outcome = Run(search);
    EXPECT_EQ(outcome.out, Line(cell.width + 5 + cx, cell.height + 4 + cy) + Line(2 + cx, 1 + cy));
  }
}

TEST_F(YfvisionTextTest, TextOrColourNotThereIsNotFound) {
  const std::string other = Render("other.bmp", "17");
  const std::string red = Render("red.bmp", "42", {"--colour", "0x0000FF"});
  const std::string blank = Write("blank.bmp", 40, 20, {});
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"text", other, "42"}, "-1 -1\n"},
      {{"text", other, "42", "--all"}, ""},
      {{"text", red, "42"}, "-1 -1\n"},  // looked for in white
      {{"text", blank, "42", "--all", "--percent", "50"}, ""},
      {{"read", red, "--number"}, "-1\n"},
      {{"read", blank, "--number", "--colour", "0x0000FF"}, "-1\n"},
      {{"read", other, "--chars", "abc"}, ""},
      {{"read", red, "--digits", "--size", "12", "--colour", "0x0000FF"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(YfvisionTextTest, ReadsWhatRenderTextWrote) {
  struct Case {
    std::string text;
    std::vector<std::string> style, mode;
    std::string out;
  } cases[] = {
      {"42", {}, {"--number"}, "42\n"},
      {"42", {"--size", "16", "--bold", "--colour", "0xFF0000"}, {"--number"}, "42\n"},
      {"12/30", {}, {"--digits"}, "12/30\n"},
      {"12/30", {}, {"--number"}, "1230\n"},  // "/" is not tried: nothing parts the digits
      {"7/3", {"--size", "12"}, {"--chars", "37/"}, "7/3\n"},
      {"42", {}, {"--chars", "2"}, "2\n"},  // only the characters given are read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + testing::PrintToString(c.style) + " " + c.mode[0]);
    std::vector<std::string> arguments{"read", Render("read.bmp", c.text, c.style)};
    arguments.insert(arguments.end(), c.mode.begin(), c.mode.end());
    arguments.insert(arguments.end(), c.style.begin(), c.style.end());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
  }
}

// Bad text options are refused before any file is read or written.
TEST_F(YfvisionTextTest, BadTextOptionsAreRefused) {
  const std::string image = Render("image.bmp", "42");
  const std::string out = PathIn("out.bmp");
  struct Case {
    std::vector<std::string> arguments;
    std::string errorMentions;
  } cases[] = {
      {{"text", image, "42", "--size", "0"}, "--size: Value 0 not in range 1 to 1000"},
      {{"render-text", out, "42", "--size", "1001"}, "--size: Value 1001 not in range 1 to 1000"},
      {{"text", image, "42", "--tolerance", "256"}, "--tolerance: Value 256 not in range 0 to 255"},
      {{"text", image, "42", "--tolerance", "-1"}, "--tolerance: Value -1 not in range"},
      {{"text", image, "42", "--percent", "101"}, "--percent: Value 101 not in range 0 to 100"},
      {{"text", image, "42", "--percent", "-1"}, "--percent: Value -1 not in range"},
      {{"text", image, "42", "--all", "--background-percent", "101"},
       "--background-percent: Value 101 not in range 0 to 100"},
      {{"text", image, "42", "--background-percent", "50"}, "--background-percent requires --all"},
      {{"text", image, "42", "--colour", "0x1000000"}, "--colour: must be 0x000000 to 0xFFFFFF"},
      {{"read", image, "--number", "--colour", "0xFFFFFFFFF"}, "--colour: must be 0x000000"},
      {{"draw-text", "1", "0", "0", "42", "--colour", "white"}, "--colour: not a number"},
      {{"render-text", out, "42", "--colour", "0x1000000"}, "--colour: must be"},
      {{"render-text", out, ""}, "TEXT: must not be empty"},
      {{"text", image, ""}, "TEXT: must not be empty"},
      {{"read", image}, "read: give one of --number, --digits or --chars"},
      {{"read", image, "--number", "--chars", "ab"}, "read: give one of"},
      {{"read", image, "--chars", ""}, "--chars: must not be empty"},
      {{"read", image, "--digits", "--size", "0"}, "--size: Value 0 not in range"},
      {{"draw-text", "-3", "0", "0", "42"}, "HANDLE: not a window handle"},
      {{"draw-text", "1", "0", "42"}, "expected: draw-text HANDLE X Y TEXT"},
      {{"text", PathIn("missing.bmp"), "42"}, "missing.bmp: cannot read"},
      {{"text", image, "42", "--font", "NoSuchFace"}, "--font: the system has no font named"},
      {{"read", image, "--number", "--font", "NoSuchFace"}, "named 'NoSuchFace'"},
      {{"render-text", out, "42", "--font", "NoSuchFace"}, "named 'NoSuchFace'"},
      {{"draw-text", "1", "0", "0", "42", "--font", "NoSuchFace"}, "named 'NoSuchFace'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ExpectRefused(c.arguments, c.errorMentions);
  }
  EXPECT_FALSE(fs::exists(dir_ / "out.bmp"));
}

TEST_F(YfvisionTextTest, DrawTextOnADeadWindowTellsTheSystemsReason) {
  const std::string told = "yfvision: draw-text: the text could not be drawn on window 12345: ";
  const Outcome outcome = Run({"draw-text", "12345", "10", "10", "42", "--refresh"});
  EXPECT_EQ(outcome.code, 2);
  ASSERT_EQ(outcome.err.rfind(told, 0), 0u) << outcome.err;
  EXPECT_GT(outcome.err.size(), told.size() + 5) << "no reason given: " << outcome.err;
}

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
      // Red written red first, as web pages write it.
      {{"colour", image, "#FF0000"}, 0, "15 7\n16 7\n3 2\n4 2\n"},
      {{"colour", image, "#0000FF"}, 1, ""},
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

// A palette picture keeps every colour at 24 bits; at 8 bits it is on
// palette256, as every 8-bit image is.
TEST_F(YfvisionTest, ConvertKeepsAPalettePicturesColoursAndWritesPalette256AtEightBits) {
  const std::string pictures = YF_TEST_PICTURE_DIR;
  const auto readFile = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  const std::string out = (dir_ / "out.bmp").string();
  ASSERT_EQ(Run({"convert", pictures + "/eight.png", out, "--bits", "24"}).code, 0);
  新位图操作类 converted, truth;  // truth: ImageMagick's decoding
  ASSERT_TRUE(converted.LoadFromBmpBytes(readFile(out), 24));
  ASSERT_TRUE(truth.LoadFromBmpBytes(readFile(pictures + "/eight.png.bmp"), 24));
  EXPECT_EQ(converted.GetPixelBytes(), truth.GetPixelBytes());

  ASSERT_EQ(Run({"convert", pictures + "/eight.png", out, "--bits", "8"}).code, 0);
  const Bytes bytes = readFile(out);
  ASSERT_GT(bytes.size(), 54u + 1024);
  EXPECT_EQ(bytes[28], 8);
  EXPECT_TRUE(std::equal(Palette256().begin(), Palette256().end(), bytes.begin() + 54));
}

TEST_F(YfvisionTest, BadInputNamesTheCulpritAndExitsTwo) {
  const std::string image = Write("image.bmp", 4, 4, {});
  const std::string junk = WriteBytes("junk.bmp", Bytes{'B', 'M', 0, 0});
  const std::string missing = (dir_ / "missing.bmp").string();
  // A GIF header, and then no picture but bytes that are none of its records.
  Bytes cut(80, 0x55);
  const Bytes header{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  for (std::size_t i = 0; i < header.size(); ++i) cut[i] = header[i];
  const std::string cutGif = WriteBytes("cut.gif", cut);
  // A run-length BMP of 4 x 1 in two colours whose second run comes after
  // its only row.
  Bytes rle = {'B', 'M'};
  for (const uint32_t word : {0u, 0u, 62u, 40u, 4u, 1u}) AppendLe32(rle, word);
  AppendLe16(rle, 1);  // planes
  AppendLe16(rle, 8);  // bits
  for (const uint32_t word : {1u, 0u, 0u, 0u, 2u, 0u}) AppendLe32(rle, word);
  rle.insert(rle.end(), {0, 0, 0, 0, 255, 255, 255, 0, 4, 1, 0, 0, 4, 1, 0, 1});
  const std::string badRle = WriteBytes("rle.bmp", rle);
  新位图操作类 blank;
  EXPECT_TRUE(blank.CreateBlank(4, 4, 24));
  Bytes cutRows = blank.ToBmpFileBytes();
  cutRows.pop_back();
  const std::string cutBmp = WriteBytes("cut.bmp", cutRows);
  const std::string out = (dir_ / "out.bmp").string();
  const std::string text = WriteBytes("notes.txt", Bytes(100, 'x'));
  const std::string rleReason =
      "rle.bmp: not a BMP file that can be decoded: an RLE run goes past the last row";
  struct Case {
    std::vector<std::string> arguments;
    std::string errorMentions;
  } cases[] = {
      {{"find", image, missing}, "missing.bmp: cannot read"},
      {{"find", junk, image},
       "junk.bmp: not a BMP file that can be decoded: the file is shorter than a BMP file header"},
      // The decoder's reason follows: the BMP decoder's in its words, the
      // platform's picture decoder's in the platform's.
      {{"find", cutGif, image}, "cut.gif: not a BMP, PNG, JPEG or GIF file that can be decoded: "},
      {{"find", text, image}, "notes.txt: not a BMP, PNG, JPEG or GIF file that can be decoded: "},
      {{"convert", badRle, out}, rleReason},
      {{"find", image, badRle}, rleReason},
      {{"pattern", image, badRle}, rleReason},
      {{"convert", cutBmp, out},
       "cut.bmp: not a BMP file that can be decoded: the pixel rows end past the end of the file"},
      // A folder where the file should go: the system's reason follows.
      {{"convert", image, dir_.string(), "--bits", "24"}, ": cannot write: "},
      {{"draw", "12", junk}, "junk.bmp: not a BMP file that can be decoded: the file is shorter"},
      {{"capture", "x.bmp", "--drawable", "5"}, "--drawable needs --rect"},
      {{"capture", "x.bmp", "--drawable", "0", "--rect", "0", "0", "4", "4"},
       "--drawable: not a drawable"},
      {{"capture", "x.bmp", "--drawable", "5", "--window", "3"}, "excludes"},
      {{"find", image}, "expected: find IMAGE TEMPLATE"},
      {{"colour", image, "red"}, "colour: not a number"},
      {{"colour", image, "0x1000000"}, "colour: must be"},
      {{"colour", image, "#FF00"}, "colour: #RRGGBB takes six hexadecimal digits"},
      {{"colour", image, "#-FFFFF"}, "colour: #RRGGBB takes six hexadecimal digits"},
      {{"click", "0xZZ", "1", "1"}, "HANDLE: not a number: '0xZZ'"},
      {{"colour", image, "0xFF", "--tolerance"}, "--tolerance: 1 required"},
      {{"convert", image, "x.bmp", "--bits", "7"}, "--bits: must be 1, 4, 8, 16, 24 or 32"},
      {{"click", "12", "x", "3"}, "Could not convert: X = x"},
      {{"capture", "x.bmp", "--from-window"}, "--from-window requires --window"},
      {{"find", image, image, "--bits", "8"}, "unexpected: --bits 8"},
      {{"teleport"}, "unknown command 'teleport'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    ExpectRefused(c.arguments, c.errorMentions);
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
    ExpectRefused(c.arguments, c.errorMentions);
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
  // The same handle as xdotool prints it is taken, not refused as a number.
  const Outcome hexadecimal = Run({"click", "0x3039", "10", "10"});
  EXPECT_EQ(hexadecimal.err.rfind(
                "yfvision: click: the mouse action could not be posted to window 0x3039: ", 0),
            0u)
      << hexadecimal.err;
}

TEST_F(YfvisionTest, HelpListsEveryCommand) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  // Every command of the table, with its shape, and each its own help.
  for (const yfvision::Command& command : yfvision::Commands()) {
    const std::string name(command.name);
    EXPECT_NE(help.out.find("\n  " + name + " "), std::string::npos) << name;
    const std::string firstLine(command.shape.substr(0, command.shape.find('\n')));
    EXPECT_NE(help.out.find(firstLine), std::string::npos) << firstLine;
    const Outcome own = Run({name, "--help"});
    EXPECT_EQ(own.code, 0) << name;
    EXPECT_NE(own.out.find(std::string(command.summary)), std::string::npos) << own.out;
  }
  EXPECT_EQ(Run({}).code, 2);
  // Each command's own help lists its options.
  const Outcome click = Run({"click", "--help"});
  EXPECT_EQ(click.code, 0);
  for (const char* word : {"HANDLE", "--button", "--action"})
    EXPECT_NE(click.out.find(word), std::string::npos) << word;
  const Outcome text = Run({"text", "--help"});
  EXPECT_EQ(text.code, 0);
  for (const char* word : {"IMAGE", "TEXT", "--font", "--size", "--colour", "--background-percent"})
    EXPECT_NE(text.out.find(word), std::string::npos) << word;
}

}  // namespace yfvision_cli_test
}  // namespace yunfan

// yfvision's near search: find, find-all and explain with --tolerance,
// --share and --scale, on small pictures made here in true colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>

#include "bitmap/bitmap_object.h"
#include "tests/support/json_lines.h"
#include "tests/support/yfvision_files_test.h"
#include "vision/near_search.h"

namespace yunfan {
namespace yfvision_near_test {

using testing_support::Json;
using testing_support::ParseJson;
using Outcome = testing_support::YfvisionOutcome;

constexpr int32_t kWidth = 8, kHeight = 6;
constexpr uint32_t kGround = 0x707070;

// The template: every pixel's neighbours differ from it by more than 16 in
// some channel, so a place one pixel off is unlike nearly everywhere.
uint32_t TemplateColour(int32_t x, int32_t y) {
  const uint32_t blue = 30 + 25 * x, green = 40 + 30 * y, red = 220 - 20 * x - 10 * y;
  return blue << 16 | green << 8 | red;
}

// Up to 8 off in each channel, as a recompressed picture is.
uint32_t Noisy(uint32_t colour, int32_t x, int32_t y) {
  uint32_t noisy = 0;
  for (int32_t channel = 0; channel < 3; ++channel) {
    const int32_t value = static_cast<int32_t>(colour >> (8 * channel) & 0xFF);
    const int32_t off = (x * 7 + y * 11 + channel * 5) % 17 - 8;
    noisy |= static_cast<uint32_t>(std::clamp(value + off, 0, 255)) << (8 * channel);
  }
  return noisy;
}

// Pixels of the noisy copy A that are far off (green moved by 100).
const std::set<std::pair<int32_t, int32_t>> kFarOff = {{1, 1}, {6, 2}, {3, 5}};

uint32_t FarOff(uint32_t colour) { return colour ^ 0x006400; }

BgraImage TemplateImage() {
  BgraImage picture{kWidth, kHeight, std::vector<uint8_t>(std::size_t{kWidth} * kHeight * 4)};
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t colour = TemplateColour(x, y);
      uint8_t* pixel = picture.row(y) + std::ptrdiff_t{x} * 4;
      pixel[0] = colour >> 16 & 0xFF;
      pixel[1] = colour >> 8 & 0xFF;
      pixel[2] = colour & 0xFF;
    }
  return picture;
}

uint32_t ColourAt(const BgraImage& image, int32_t x, int32_t y) {
  const uint8_t* pixel = image.row(y) + std::ptrdiff_t{x} * 4;
  return uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class YfvisionNearTest : public testing_support::YfvisionFilesTest {
 protected:
  void SetUp() override {
    YfvisionFilesTest::SetUp();
    templ_ = WriteImage("template.bmp", TemplateImage());
    // A: the template with noise and three pixels far off at (3, 4); B: with
    // noise alone at (25, 20).
    BgraImage scene = Ground(40, 30);
    Paste(scene, 3, 4, [](int32_t x, int32_t y) {
      const uint32_t noisy = Noisy(TemplateColour(x, y), x, y);
      return kFarOff.count({x, y}) != 0 ? FarOff(noisy) : noisy;
    });
    onlyA_ = WriteImage("a.bmp", scene);
    Paste(scene, 25, 20, [](int32_t x, int32_t y) { return Noisy(TemplateColour(x, y), x, y); });
    scene_ = WriteImage("scene.bmp", scene);
    // A window holding the template at (7, 5), stretched by the system to
    // 150 %: the template's pixels lie at (10.5, 7.5) to (22.5, 16.5) there,
    // and those not mixed with the ground at (11, 8) to (21, 15).
    BgraImage window = Ground(27, 20);
    Paste(window, 7, 5, TemplateColour);
    stretched_ = WriteImage("stretched.bmp", ScalePictureBilinear(window.view(), 150));
  }

  static BgraImage Ground(int32_t width, int32_t height) {
    BgraImage image{width, height, std::vector<uint8_t>(std::size_t(width) * height * 4)};
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) SetColour(image, x, y, kGround);
    return image;
  }
  static void SetColour(BgraImage& image, int32_t x, int32_t y, uint32_t colour) {
    uint8_t* pixel = image.row(y) + std::ptrdiff_t{x} * 4;
    pixel[0] = colour >> 16 & 0xFF;
    pixel[1] = colour >> 8 & 0xFF;
    pixel[2] = colour & 0xFF;
  }
  template <typename ColourOf>
  static void Paste(BgraImage& image, int32_t left, int32_t top, ColourOf colourOf,
                    int32_t width = kWidth, int32_t height = kHeight) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) SetColour(image, left + x, top + y, colourOf(x, y));
  }
  // As a 24-bit BMP file.
  std::string WriteImage(const std::string& name, const BgraImage& image) {
    新位图操作类 file;
    EXPECT_TRUE(file.CreateBlank(image.width, image.height, 24));
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x) file.WritePixel(x, y, ColourAt(image, x, y));
    return WriteBytes(name, file.ToBmpFileBytes());
  }

  std::string templ_, scene_, onlyA_, stretched_;
};

// The centre of an 8 x 6 place at (left, top), and of the stretched
// template's 10 x 7 pixels not mixed with the ground, at (11, 8).
std::string Centre(int32_t left, int32_t top) {
  return std::to_string(left + 4) + " " + std::to_string(top + 2) + "\n";
}
const std::string kStretchedCentre = "16 11\n";

TEST_F(YfvisionNearTest, FindsWithinTheToleranceAndShareAtTheScalesGiven) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string out;
  } cases[] = {
      // A tolerance alone lets no pixel be unlike: A's three far-off pixels
      // leave only B.
      {{"find", scene_, templ_, "--tolerance", "16"}, 0, Centre(25, 20)},
      {{"find-all", scene_, templ_, "--tolerance", "16"}, 0, Centre(25, 20)},
      // 10 % of 48 pixels lets four be unlike: A counts too, after the lower B.
      {{"find-all", scene_, templ_, "--tolerance", "16", "--share", "10"},
       0,
       Centre(25, 20) + Centre(3, 4)},
      {{"find", onlyA_, templ_, "--tolerance", "16", "--share", "10"}, 0, Centre(3, 4)},
      {{"find", onlyA_, templ_, "--tolerance", "16", "--share", "5"}, 1, "-1 -1\n"},
      {{"find-all", onlyA_, templ_, "--share", "10"}, 1, ""},  // the noise is over tolerance 0
      {{"find", scene_, templ_, "--tolerance", "4"}, 1, "-1 -1\n"},
      // Stretched, it is found only at its scale, the centre that of the
      // stretched template.
      {{"find", stretched_, templ_, "--tolerance", "4"}, 1, "-1 -1\n"},
      {{"find", stretched_, templ_, "--tolerance", "4", "--scale", "150"}, 0, kStretchedCentre},
      {{"find-all", stretched_, templ_, "--tolerance", "4", "--scale", "100,150"},
       0,
       kStretchedCentre},
      // Without the options, the exact search: the noise moves pixels to
      // other palette entries.
      {{"find", scene_, templ_}, 1, "-1 -1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(YfvisionNearTest, JsonTellsTheUnlikePixelsAndTheScale) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"find", scene_, templ_, "--tolerance", "16", "--share", "10"},
       R"({"x":29,"y":22,"unlike":0,"scale":100})"
       "\n"},
      {{"find-all", scene_, templ_, "--tolerance", "16", "--share", "10"},
       R"({"x":29,"y":22,"unlike":0,"scale":100})"
       "\n"
       R"({"x":7,"y":6,"unlike":3,"scale":100})"
       "\n"},
      {{"find", stretched_, templ_, "--tolerance", "4", "--scale", "100,150"},
       R"({"x":16,"y":11,"unlike":0,"scale":150})"
       "\n"},
      {{"find", onlyA_, templ_, "--tolerance", "16", "--share", "5"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--json");
    const Outcome json = Run(arguments);
    EXPECT_EQ(json.code, Run(c.arguments).code);
    EXPECT_EQ(json.code, c.out.empty() ? 1 : 0);
    EXPECT_EQ(json.out, c.out);
    EXPECT_EQ(json.err, "");
  }
}

// Options out of range and a plain template: exit 2, the search's reason on
// stderr, nothing on stdout; with --json the same as one object.
TEST_F(YfvisionNearTest, RefusesWhatCannotBeSearchedNear) {
  const std::string plain = WriteImage("plain.bmp", Ground(6, 4));
  const auto reasonFor = [](const BgraImage& picture, int32_t tolerance, double share,
                            std::vector<int32_t> scales) {
    const std::string reason =
        NearSearchRefusal(picture.view(), NearOptions{tolerance, share, std::move(scales)});
    EXPECT_NE(reason, "");
    return "near search: " + reason;
  };
  const BgraImage templ = TemplateImage();
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"find", scene_, plain, "--tolerance", "16"}, reasonFor(Ground(6, 4), 16, 0, {100})},
      {{"find", scene_, templ_, "--tolerance", "16", "--share", "60"},
       reasonFor(templ, 16, 60, {100})},
      {{"find-all", scene_, templ_, "--tolerance", "16", "--scale", "250"},
       reasonFor(templ, 16, 0, {250})},
      {{"find", scene_, templ_, "--tolerance", "16", "--scale", "150,90"},
       reasonFor(templ, 16, 0, {150, 90})},
      {{"explain", scene_, templ_, "--share", "60"}, reasonFor(templ, 0, 60, {100})},
      {{"explain", scene_, plain, "--tolerance", "16", "--share", "5"},
       reasonFor(Ground(6, 4), 16, 5, {100})},
      {{"find", scene_, templ_, "--tolerance", "300"}, reasonFor(templ, 300, 0, {100})},
      {{"find", scene_, templ_, "--scale", "100,x"}, "--scale: not a number: 'x'"},
      {{"find", scene_, templ_, "--scale", "100,"}, "--scale: not a number: ''"},
      {{"find", scene_, templ_, "--share", "five"}, "--share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
    EXPECT_EQ(LinesOf(outcome.err).size(), 1u) << outcome.err;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--json");
    outcome = Run(arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    const std::optional<Json> failure = ParseJson(outcome.err);
    ASSERT_TRUE(failure) << outcome.err;
    EXPECT_NE((*failure)["error"].text().find(c.error), std::string::npos) << outcome.err;
  }
}

// explain names the place with the fewest unlike pixels and exactly which
// are unlike there, in words and in JSON alike.
TEST_F(YfvisionNearTest, ExplainTellsTheUnlikePixelsAtTheNearestPlace) {
  const std::vector<std::string> arguments{"explain", onlyA_, templ_,  "--tolerance",     "16",
                                           "--share", "5",    "--out", PathIn("diff.bmp")};
  const Outcome outcome = Run(arguments);
  EXPECT_EQ(outcome.code, 1) << outcome.err;
  EXPECT_NE(outcome.out.find("nearest place: 3 4 at scale 100 % (top-left; centre 7 6"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("unlike pixels: 3 of 48, at most " +
                             std::to_string(MostUnlike(48, 5)) + " may be\n"),
            std::string::npos)
      << outcome.out;
  std::set<std::pair<int32_t, int32_t>> told;
  for (const std::string& line : LinesOf(outcome.out)) {
    int x = 0, y = 0;
    unsigned image = 0, templ = 0;
    if (std::sscanf(line.c_str(), " %d %d: image 0x%X vs template 0x%X", &x, &y, &image, &templ) ==
        4) {
      told.insert({x, y});
      EXPECT_EQ(templ, TemplateColour(x, y)) << line;
      EXPECT_EQ(image, FarOff(Noisy(TemplateColour(x, y), x, y))) << line;
    }
  }
  EXPECT_EQ(told, kFarOff) << outcome.out;
  新位图操作类 diff;
  EXPECT_TRUE(diff.LoadFromBmpFile(PathIn("diff.bmp")));

  std::vector<std::string> json = arguments;
  json.push_back("--json");
  const Outcome jsonOutcome = Run(json);
  EXPECT_EQ(jsonOutcome.code, 1);
  const std::optional<Json> object = ParseJson(jsonOutcome.out);
  ASSERT_TRUE(object) << jsonOutcome.out;
  EXPECT_FALSE(std::get<bool>((*object)["found"].value));
  EXPECT_EQ((*object)["unlike"].number(), 3);
  EXPECT_EQ((*object)["compared"].number(), 48);
  EXPECT_EQ((*object)["nearest"]["scale"].number(), 100);
  std::set<std::pair<int32_t, int32_t>> listed;
  for (const Json& pixel : (*object)["pixels"].array())
    listed.insert(
        {static_cast<int32_t>(pixel["x"].number()), static_cast<int32_t>(pixel["y"].number())});
  EXPECT_EQ(listed, kFarOff);

  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string mentions;
  } cases[] = {
      // Within the share it is found; B, with none unlike, is nearer still.
      {{"explain", onlyA_, templ_, "--tolerance", "16", "--share", "10"},
       0,
       "unlike pixels: 3 of 48"},
      {{"explain", scene_, templ_, "--tolerance", "16", "--share", "10"},
       0,
       "nearest place: 25 20 at scale 100 %"},
      {{"explain", stretched_, templ_, "--tolerance", "4", "--scale", "100,150"},
       0,
       "nearest place: 11 8 at scale 150 % (top-left; centre 16 11; the template 10 x 7 there)\n"
       "unlike pixels: 0 of 70, at most 0 may be\n"},
      // Nowhere near: all places alike unlike, the first in the search's
      // order (the bottom row, leftmost) is the nearest.
      {{"explain", WriteImage("ground.bmp", Ground(20, 10)), templ_, "--tolerance", "16"},
       1,
       "nearest place: 0 4 at scale 100 %"},
      {{"explain", templ_, scene_, "--tolerance", "16"}, 1, "larger than the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome explained = Run(c.arguments);
    EXPECT_EQ(explained.code, c.code) << explained.err;
    EXPECT_NE(explained.out.find(c.mentions), std::string::npos) << explained.out;
  }
}

// An 8-bit picture is searched in the colours its table gives: where the
// exact search finds it, the near search at tolerance 0 finds it too.
TEST_F(YfvisionNearTest, EightBitPicturesAreSearchedInTheirTablesColours) {
  BgraImage scene = Ground(30, 20);
  Paste(scene, 12, 9, [](int32_t x, int32_t y) { return TemplateColour(x, y); });
  const std::string scene24 = WriteImage("clean.bmp", scene);
  const std::string scene8 = PathIn("clean8.bmp"), templ8 = PathIn("template8.bmp");
  ASSERT_EQ(Run({"convert", scene24, scene8, "--bits", "8"}).code, 0);
  ASSERT_EQ(Run({"convert", templ_, templ8, "--bits", "8"}).code, 0);
  EXPECT_EQ(Run({"find", scene8, templ8}).out, Centre(12, 9));
  const Outcome found = Run({"find", scene8, templ8, "--tolerance", "0", "--json"});
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(found.out, R"({"x":16,"y":11,"unlike":0,"scale":100})"
                       "\n");
}

}  // namespace yfvision_near_test
}  // namespace yunfan

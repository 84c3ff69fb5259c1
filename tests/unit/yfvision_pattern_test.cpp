// The pattern and explain commands of yfvision, on a button picture of the
// bot planted in a larger scene.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "bitmap/bitmap_object.h"
#include "bitmap/nearest_colour.h"
#include "bot/button_templates.h"
#include "tests/support/yfvision_files_test.h"
#include "tools/yfvision/cli.h"

namespace yunfan {
namespace yfvision_pattern_test {

constexpr uint32_t kGround = 0x404040, kMagenta = 0xFF00FF;

using Outcome = testing_support::YfvisionOutcome;

// The hint button's picture, and scenes made from it.
class YfvisionPatternTest : public testing_support::YfvisionFilesTest {
 protected:
  void SetUp() override {
    YfvisionFilesTest::SetUp();
    ASSERT_TRUE(button_.LoadFromBmpBytes(AllButtonTemplates()[0].bytes));
    width_ = button_.GetWidth();
    height_ = button_.GetHeight();
    corner_ = button_.ReadPixel(0, 0);
  }
  std::string Write(const std::string& name, 新位图操作类& image) {
    return WriteBytes(name, image.ToBmpFileBytes());
  }

  // A scene of `ground` with the button's top-left corner at (left, top);
  // where the button shows its corner colour, the scene shows `corners`.
  std::string Scene(const std::string& name, int32_t left, int32_t top, uint32_t ground,
                    uint32_t corners) {
    新位图操作类 scene;
    EXPECT_TRUE(scene.CreateBlank(200, 120, 24));
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 200; ++x) scene.WritePixel(x, y, ground);
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) {
        const uint32_t colour = button_.ReadPixel(x, y);
        scene.WritePixel(left + x, top + y, colour == corner_ ? corners : colour);
      }
    return Write(name, scene);
  }

  // The button with the pixels given turned magenta.
  std::string Changed(const std::string& name, const std::set<std::pair<int32_t, int32_t>>& at) {
    新位图操作类 copy;
    EXPECT_TRUE(copy.LoadFromBmpBytes(AllButtonTemplates()[0].bytes));
    for (const auto& [x, y] : at) {
      EXPECT_NE(NearestPalette256Index(ColourRef(copy.ReadPixel(x, y))),
                NearestPalette256Index(ColourRef(kMagenta)));
      copy.WritePixel(x, y, kMagenta);
    }
    return Write(name, copy);
  }

  std::string Button() { return Changed("button.bmp", {}); }

  新位图操作类 button_;
  int32_t width_ = 0, height_ = 0;
  uint32_t corner_ = 0;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(YfvisionPatternTest, PatternWithTheCornerColourAsBackgroundFindsTheButtonOnAnyGround) {
  const std::string button = Button();
  char corner[16];
  std::snprintf(corner, sizeof corner, "0x%06X", corner_);
  // Over its own corner colour and over another, the button is found with
  // the corners left out; with them kept only over its own.
  const std::string same = Scene("same.bmp", 30, 40, kGround, corner_);
  const std::string other = Scene("other.bmp", 30, 40, kGround, kGround);
  for (const std::string& scene : {same, other}) {
    const Outcome outcome = Run({"pattern", scene, button, "--background", corner});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), 1u);
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "%d %d", &x, &y), 2);
    EXPECT_GE(x, 30);
    EXPECT_EQ(y, 40 + height_ - 1) << "the anchor lies on the button's bottom row";
  }
  EXPECT_EQ(Run({"pattern", same, button}).code, 0);
  const Outcome missed = Run({"pattern", other, button});
  EXPECT_EQ(missed.code, 1);
  EXPECT_EQ(missed.out, "-1 -1\n");
  // Without the background, the anchor is the picture's bottom-left pixel.
  EXPECT_EQ(Run({"pattern", same, button}).out,
            std::to_string(30) + " " + std::to_string(40 + height_ - 1) + "\n");
  // --centre gives the centre of the picture's place, as find does, whatever
  // the anchor; a miss stays -1 -1.
  const std::string centre = std::to_string(30 + width_ / 2) + " " +
                             std::to_string(40 + (height_ - 1) - height_ / 2) + "\n";
  EXPECT_EQ(Run({"pattern", same, button, "--centre"}).out, centre);
  EXPECT_EQ(Run({"pattern", other, button, "--background", corner, "--centre"}).out, centre);
  EXPECT_EQ(Run({"find", same, button}).out, centre);
  EXPECT_EQ(Run({"pattern", other, button, "--centre"}).out, "-1 -1\n");

  // --explain tells the count against the required count.
  const Outcome explained = Run({"pattern", other, button, "--explain", "--percent", "90"});
  EXPECT_NE(explained.out.find("best place: 30 " + std::to_string(40 + height_ - 1) + ": "),
            std::string::npos)
      << explained.out;
  EXPECT_NE(explained.out.find(" required"), std::string::npos) << explained.out;
}

TEST_F(YfvisionPatternTest, PatternListsEveryPlaceAndRefusesBadInput) {
  新位图操作类 scene;
  ASSERT_TRUE(scene.CreateBlank(200, 120, 24));
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 200; ++x) scene.WritePixel(x, y, kGround);
  for (const auto& [left, top] : {std::pair{10, 70}, std::pair{100, 5}})
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x)
        scene.WritePixel(left + x, top + y, button_.ReadPixel(x, y));
  const std::string path = Write("two.bmp", scene), button = Button();
  const Outcome all = Run({"pattern", path, button, "--all"});
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(all.out, "10 " + std::to_string(70 + height_ - 1) + "\n100 " +
                         std::to_string(5 + height_ - 1) + "\n");

  新位图操作类 flat;
  ASSERT_TRUE(flat.CreateBlank(3, 3, 24));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) flat.WritePixel(x, y, kGround);
  const std::string flatPath = Write("flat.bmp", flat);
  const struct {
    std::vector<std::string> arguments;
    std::string mentions;
  } refusals[] = {
      {{"pattern", path, flatPath, "--background", "0x404040"}, "background"},
      {{"pattern", path, button, "--background", "red"}, "--background"},
      {{"pattern", path, PathIn("none.bmp")}, "none.bmp"},
      {{"pattern", path, button, "--percent", "101"}, "--percent"},
      {{"pattern", path}, "expected: pattern IMAGE PATTERN"},
      {{"explain", path}, "expected: explain IMAGE TEMPLATE"},
  };
  for (const auto& refusal : refusals) {
    const Outcome outcome = Run(refusal.arguments);
    EXPECT_EQ(outcome.code, 2) << outcome.out;
    EXPECT_NE(outcome.err.find(refusal.mentions), std::string::npos) << outcome.err;
  }
}

TEST_F(YfvisionPatternTest, ExplainReportsExactlyThePixelsOfANearMiss) {
  const std::string scene = Scene("scene.bmp", 57, 33, kGround, corner_);
  const std::set<std::pair<int32_t, int32_t>> changed = {{3, 2}, {20, 10}, {width_ - 5, 12}};
  const std::string nearPicture = Changed("near.bmp", changed);
  const Outcome outcome = Run({"explain", scene, nearPicture, "--out", PathIn("diff.bmp")});
  EXPECT_EQ(outcome.code, 1) << outcome.err;
  EXPECT_NE(outcome.out.find("nearest place: 57 33 "), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("differing pixels: 3 of "), std::string::npos) << outcome.out;
  // Reported pixels are listed as "x y: image V (colour) vs template T (colour)".
  std::set<std::pair<int32_t, int32_t>> reported;
  for (const std::string& line : Lines(outcome.out)) {
    int x = 0, y = 0, value = 0;
    if (std::sscanf(line.c_str(), " %d %d: image %d", &x, &y, &value) == 3) reported.insert({x, y});
  }
  EXPECT_EQ(reported, changed) << outcome.out;

  // The picture: three panels of the template's height, enlarged alike.
  新位图操作类 diff;
  ASSERT_TRUE(diff.LoadFromBmpFile(PathIn("diff.bmp")));
  EXPECT_EQ(diff.GetHeight() % height_, 0);
  const int32_t scale = diff.GetHeight() / height_;
  EXPECT_EQ(diff.GetWidth(), 3 * width_ * scale + 8);
  const int32_t third = width_ * scale + 4;
  EXPECT_EQ(diff.ReadPixel(2 * third + 3 * scale, 2 * scale), kMagenta);
  EXPECT_NE(diff.ReadPixel(2 * third + 4 * scale, 2 * scale), kMagenta);

  // The unchanged button: found, nothing differs.
  const Outcome exact = Run({"explain", scene, Button()});
  EXPECT_EQ(exact.code, 0);
  EXPECT_NE(exact.out.find("differing pixels: 0 of "), std::string::npos) << exact.out;
}

TEST_F(YfvisionPatternTest, ExplainSaysWhenTheTemplateCannotFitOrItsColoursCollapse) {
  const std::string scene = Scene("scene.bmp", 0, 0, kGround, corner_);
  const Outcome larger = Run({"explain", Button(), scene});
  EXPECT_EQ(larger.code, 1);
  EXPECT_NE(larger.out.find("larger than the image"), std::string::npos) << larger.out;

  // Sixty-four close greys are few palette entries.
  新位图操作类 greys;
  ASSERT_TRUE(greys.CreateBlank(64, 4, 24));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const uint32_t level = 0x60 + static_cast<uint32_t>(x) / 2;
      greys.WritePixel(x, y, level << 16 | level << 8 | level);
    }
  const Outcome collapsed = Run({"explain", scene, Write("greys.bmp", greys)});
  EXPECT_NE(collapsed.out.find("palette entries"), std::string::npos) << collapsed.out;
  EXPECT_EQ(Run({"explain", scene, Button()}).out.find("palette entries"), std::string::npos);
}

}  // namespace yfvision_pattern_test
}  // namespace yunfan

/*
 * Checks that frames, labels and crosses drawn on a capture stay inside its pixels, however far
 * out their coordinates lie. Guarded() builds a one-colour image followed by spare bytes; each
 * clipping test draws on a fresh one, then GuardIntact() looks for writes past the end and Rgb()
 * or CountOf() looks at the visible result. Frames are compared pixel by pixel with InFrame(),
 * while labels are judged by where their band and extra coloured pixels appear.
 */
#include "app/capture_drawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace yunfan {
namespace capture_drawing_test {

// Colours are written as 0xRRGGBB with a zero top byte, while the pixels are stored blue first.
constexpr uint32_t kGround = 0x406080;
constexpr std::size_t kGuardBytes = 64;
constexpr uint8_t kGuard = 0xA5;

// An image of one colour whose pixel buffer runs on past its last row, so a
// write past the image shows in the spare bytes.
BgraImage Guarded(int32_t width, int32_t height) {
  BgraImage image;
  image.width = width;
  image.height = height;
  // The whole buffer first takes the guard value and the loops then overwrite only the image, so
  // the spare bytes start directly after the last row.
  image.pixels.assign(image.stride() * static_cast<std::size_t>(height) + kGuardBytes, kGuard);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = image.row(y) + 4 * x;
      p[0] = kGround & 0xFF;
      p[1] = (kGround >> 8) & 0xFF;
      p[2] = kGround >> 16;
      p[3] = 0;
    }
  return image;
}

// The fourth byte is left out, so the tests do not depend on what drawing puts there.
uint32_t Rgb(const BgraImage& image, int32_t x, int32_t y) {
  const uint8_t* p = image.row(y) + 4 * x;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

bool GuardIntact(const BgraImage& image) {
  for (std::size_t i = image.pixels.size() - kGuardBytes; i < image.pixels.size(); ++i)
    if (image.pixels[i] != kGuard) return false;
  return true;
}

int64_t CountOf(const BgraImage& image, uint32_t rgb) {
  int64_t count = 0;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) count += Rgb(image, x, y) == rgb;
  return count;
}

// A plain statement of the frame: two pixels wide, just outside the box.
bool InFrame(const Rect& box, int32_t x, int32_t y) {
  // Widening to 64 bits keeps the two-pixel margin from overflowing when a box lies at the ends of
  // the int32_t range.
  const int64_t px = x, py = y;
  // Right and bottom are exclusive. For the box {10, 8, 20, 16} the frame covers columns 8, 9, 20
  // and 21, and rows 6, 7, 16 and 17.
  const bool inOuter = px >= int64_t{box.left} - 2 && px < int64_t{box.right} + 2 &&
                       py >= int64_t{box.top} - 2 && py < int64_t{box.bottom} + 2;
  const bool inBox = px >= box.left && px < box.right && py >= box.top && py < box.bottom;
  return inOuter && !inBox;
}

TEST(CaptureDrawingTest, FramesAreClippedToTheImage) {
  // Several boxes must leave no mark at all. With its left side at 42 the frame takes columns 40
  // and 41, just past a 40-pixel image; a box larger than the image has its frame wholly outside;
  // an inverted box satisfies no column.
  const struct Case {
    const char* name;
    Rect box;
  } cases[] = {
      {"inside", {10, 8, 20, 16}},
      {"over the left and top edges", {-5, -5, 6, 6}},
      {"over the right and bottom edges", {35, 25, 60, 50}},
      {"larger than the image", {-10, -10, 100, 100}},
      {"left of the image", {-50, 5, -3, 10}},
      {"below the image", {5, 40, 10, 60}},
      {"touching the right edge from outside", {42, 5, 50, 10}},
      {"at the ends of the coordinates", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
      {"inverted", {30, 20, 10, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BgraImage image = Guarded(40, 30);
    // An empty label draws the frame alone, which is what InFrame() describes.
    DrawLabelledBox(image, c.box, kFoundMarkRgb, "");
    EXPECT_TRUE(GuardIntact(image));
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x)
        ASSERT_EQ(Rgb(image, x, y), InFrame(c.box, x, y) ? kFoundMarkRgb : kGround)
            << x << ", " << y;
  }
}

TEST(CaptureDrawingTest, LabelSitsAboveTheBoxOrBelowWithoutRoom) {
  // The band touches the frame. Above a box with top 40 the frame takes rows 38 and 39, so row 37
  // is the band's lowest; with top 3 only one row is left above, so the band starts at row 22,
  // under the frame's lower side.
  const struct Case {
    const char* name;
    Rect box;
    int32_t bandRow;  // a row of the label's dark band
  } cases[] = {
      {"room above", {20, 40, 50, 60}, 40 - 2 - 1},
      {"at the top", {20, 3, 50, 20}, 20 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BgraImage image = Guarded(200, 100);
    DrawLabelledBox(image, c.box, kMissingMarkRgb, "QuickJoinTemplate");
    EXPECT_TRUE(GuardIntact(image));
    // The band starts at the frame's left edge; its margin holds no glyph.
    EXPECT_NE(Rgb(image, c.box.left - 2, c.bandRow), kGround);
    // Differing from both the ground and the mark colour shows that this pixel belongs to the
    // band, not to the frame or to bare image.
    EXPECT_NE(Rgb(image, c.box.left - 2, c.bandRow), kMissingMarkRgb);
    // The glyphs are in the box's colour: more of it than the frame alone.
    BgraImage frameOnly = Guarded(200, 100);
    // The frame shares the glyphs' colour, so its pixels are counted separately, and the extra 20
    // ask for more than a few stray ones.
    DrawLabelledBox(frameOnly, c.box, kMissingMarkRgb, "");
    EXPECT_GT(CountOf(image, kMissingMarkRgb), CountOf(frameOnly, kMissingMarkRgb) + 20);
  }
}

TEST(CaptureDrawingTest, LabelsStayInsideTheImage) {
  // Only the guard bytes are checked, as the look of a clipped label is left open. The last label
  // is the first two bytes of a three-byte UTF-8 character, so decoding must not run past the
  // string's end.
  const struct Case {
    const char* name;
    Rect box;
    std::string label;
  } cases[] = {
      {"near the right edge", {30, 20, 38, 28}, "QuickJoinTemplate"},
      {"filling the image", {0, 0, 40, 30}, "快速加入"},
      {"a long name", {2, 20, 10, 28}, std::string(300, 'W') + "快"},
      {"half a character", {2, 20, 10, 28}, "\xE5\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BgraImage image = Guarded(40, 30);
    DrawLabelledBox(image, c.box, kFoundMarkRgb, c.label);
    EXPECT_TRUE(GuardIntact(image));
  }
}

TEST(CaptureDrawingTest, NoLabelForABoxOutsideTheImage) {
  // A label placed beside these boxes could still reach the image: above the last box, its band
  // would end at row 32 and extend upwards into the 30 rows. The ground count shows that it is
  // dropped along with the frame.
  const Rect outside[] = {{-60, 5, -20, 12}, {50, 5, 70, 12}, {5, -40, 12, -10}, {5, 35, 12, 50}};
  for (const Rect& box : outside) {
    BgraImage image = Guarded(40, 30);
    DrawLabelledBox(image, box, kFoundMarkRgb, "HintTemplate");
    EXPECT_EQ(CountOf(image, kGround), 40 * 30) << box.left << ", " << box.top;
    EXPECT_TRUE(GuardIntact(image));
  }
}

TEST(CaptureDrawingTest, CrossesAreClippedToTheImage) {
  const struct Case {
    Point at;
    bool centreShown;
  } cases[] = {
      {{20, 15}, true},
      {{0, 0}, true},
      {{39, 29}, true},
      {{-3, 5}, false},
      {{45, 15}, false},
      {{1000, 1000}, false},
      {{INT32_MAX, INT32_MIN}, false},
      {{INT32_MIN, INT32_MAX}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    BgraImage image = Guarded(40, 30);
    DrawCross(image, c.at, kClickMarkRgb);
    EXPECT_TRUE(GuardIntact(image));
    if (c.centreShown) {
      EXPECT_EQ(Rgb(image, c.at.x, c.at.y), kClickMarkRgb);
    }
    // Beyond ten pixels from the sides no arm may show. The centres at -3 and 45 lie nearer, so
    // their arms may be visible and only the guard is checked.
    if (c.at.x < -10 || c.at.x > 50) {
      EXPECT_EQ(CountOf(image, kGround), 40 * 30);
    }
  }
}

TEST(CaptureDrawingTest, ImagesWithoutTheirPixelsAreLeftAlone) {
  BgraImage shortOfPixels;
  shortOfPixels.width = 40;
  shortOfPixels.height = 30;
  // A 40 x 30 image needs 4800 bytes and this one has 100, so drawing has to compare the buffer
  // with the claimed size before touching a row.
  shortOfPixels.pixels.assign(100, 0);
  DrawLabelledBox(shortOfPixels, {0, 0, 10, 10}, kFoundMarkRgb, "HintTemplate");
  DrawCross(shortOfPixels, {5, 5}, kClickMarkRgb);
  EXPECT_EQ(shortOfPixels.pixels, std::vector<uint8_t>(100, 0));
  BgraImage empty;
  DrawLabelledBox(empty, {0, 0, 10, 10}, kFoundMarkRgb, "HintTemplate");
  DrawCross(empty, {0, 0}, kClickMarkRgb);
  EXPECT_TRUE(empty.pixels.empty());
}

}  // namespace
}  // namespace yunfan

#include "app/cut_rectangle.h"

#include <gtest/gtest.h>

#include <string>

#include "bot/button_pictures.h"

namespace yunfan {
namespace cut_rectangle_test {

constexpr uint32_t kFelt = 0x1E5A2D;

BgraImage Plain(int32_t width, int32_t height, uint32_t rgb) {
  BgraImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(image.stride() * static_cast<std::size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = image.row(y) + 4 * x;
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
  return image;
}

void Paint(BgraImage& image, const Rect& rect, uint32_t rgb) {
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) {
      uint8_t* p = image.row(y) + 4 * x;
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
}

TEST(CutRectangleTest, ADragHoldsBothEndsWhicheverWayItWentWithinTheImageAndTheSideLimit) {
  constexpr int32_t kBig = kMaxUserPictureSide + 300;
  struct Case {
    Point from, to;
    int32_t imageWidth;
    Rect expected;
  };
  const Case cases[] = {
      {{10, 20}, {13, 24}, 800, {10, 20, 14, 25}},
      {{13, 24}, {10, 20}, 800, {10, 20, 14, 25}},          // up and to the left
      {{5, 5}, {5, 5}, 800, {5, 5, 6, 6}},                  // one pixel
      {{790, 590}, {900, 700}, 800, {790, 590, 800, 600}},  // past the image's edge
      {{-5, -7}, {3, 2}, 800, {0, 0, 4, 3}},
      // Past the side limit: cut at the end the drag went to.
      {{0, 0}, {kBig, 10}, kBig, {0, 0, kMaxUserPictureSide, 11}},
      {{kBig - 1, 0}, {0, 10}, kBig, {kBig - kMaxUserPictureSide, 0, kBig, 11}},
  };
  for (const Case& c : cases) {
    const auto dragged = DraggedRectangle(c.from, c.to, c.imageWidth, 600);
    ASSERT_TRUE(dragged);
    EXPECT_EQ(*dragged, c.expected)
        << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
  }
  EXPECT_FALSE(DraggedRectangle({0, 0}, {1, 1}, 0, 10));
}

TEST(CutRectangleTest, ArrowsMoveAndShiftArrowsResizeWithoutLeavingTheImage) {
  const Rect start{10, 10, 20, 15};
  struct Case {
    int32_t dx, dy;
    bool resize;
    Rect expected;
  };
  const Case cases[] = {
      {1, 0, false, {11, 10, 21, 15}},   {0, -1, false, {10, 9, 20, 14}},
      {-11, 0, false, {0, 10, 10, 15}},   // stops at the left edge
      {0, 100, false, {10, 35, 20, 40}},  // and at the bottom
      {1, 0, true, {10, 10, 21, 15}},    {0, -1, true, {10, 10, 20, 14}},
      {-50, 0, true, {10, 10, 11, 15}},  // never narrower than a pixel
      {0, 50, true, {10, 10, 20, 40}},   // nor past the image
  };
  for (const Case& c : cases)
    EXPECT_EQ(Stepped(start, c.dx, c.dy, c.resize, 50, 40), c.expected)
        << c.dx << " " << c.dy << (c.resize ? " resize" : " move");
  const Rect wide{0, 0, kMaxUserPictureSide, 5};
  EXPECT_EQ(Stepped(wide, 1, 0, true, 2000, 100), wide);
}

TEST(CutRectangleTest, AClickInsideAButtonProposesAllThatDiffersFromTheFeltAroundIt) {
  BgraImage image = Plain(200, 120, kFelt);
  const Rect button{40, 30, 114, 46};
  Paint(image, button, 0x2060C0);
  Paint(image, {50, 35, 60, 40}, 0xFFFFFF);    // its caption
  Paint(image, {70, 36, 80, 41}, kFelt);       // a hole of the felt's colour inside it
  Paint(image, {114, 46, 116, 48}, 0x000000);  // a shadow touching its corner
  Paint(image, {130, 30, 150, 46}, 0xC0C000);  // another button, across the felt
  std::string why;
  const auto proposed = ProposedButton(image.view(), {55, 37}, why);
  ASSERT_TRUE(proposed) << why;
  EXPECT_EQ(*proposed, (Rect{40, 30, 116, 48}));
  EXPECT_EQ(CommonestColour(image.view()), kFelt);
}

TEST(CutRectangleTest, NoProposalOnTheFeltOutsideTheImageOrForARegionLargerThanAPicture) {
  BgraImage image = Plain(kMaxUserPictureSide + 200, 60, kFelt);
  Paint(image, {0, 20, kMaxUserPictureSide + 100, 30}, 0x808080);  // a long bar
  std::string why;
  EXPECT_FALSE(ProposedButton(image.view(), {5, 5}, why));
  EXPECT_NE(why.find("felt"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(ProposedButton(image.view(), {-1, 5}, why));
  EXPECT_NE(why.find("outside"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(ProposedButton(image.view(), {10, 25}, why));
  EXPECT_NE(why.find("larger than a picture"), std::string::npos) << why;
}

}  // namespace cut_rectangle_test
}  // namespace yunfan

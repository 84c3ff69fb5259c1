#include "platform/argb_icons.h"

#include <gtest/gtest.h>

#include <vector>

#include "bitmap/bitmap_object.h"

namespace yunfan::platform {
namespace argb_icons_test {

TEST(ArgbIconsTest, ListStopsAtTheFirstEntryThatDoesNotFit) {
  const std::vector<uint32_t> words = {2, 1, 0xFF000001, 0xFF000002,  // a whole 2 x 1 icon
                                       1, 1, 0xFF000003,              // a whole 1 x 1 icon
                                       0, 5,  // no width: the list ends here
                                       1, 1, 0xFF000004};
  const std::vector<ArgbIcon> icons = ArgbIconsOf(words);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].width, 2);
  EXPECT_EQ(icons[0].pixels[1], 0xFF000002u);
  EXPECT_EQ(icons[1].pixels[0], 0xFF000003u);

  // Sizes whose pixels would run past the end, however large.
  for (const std::vector<uint32_t>& bad : std::vector<std::vector<uint32_t>>{
           {2, 2, 0, 0, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 0}, {0x10000, 0x10000}, {7}}) {
    EXPECT_TRUE(ArgbIconsOf(bad).empty());
  }
}

TEST(ArgbIconsTest, NearestSizeWinsAndTheLargerOnATie) {
  const std::vector<uint32_t> none;
  const std::vector<ArgbIcon> icons = {{16, 16, none}, {32, 32, none}, {48, 48, none}};
  struct Case {
    int32_t asked, chosen;
  } cases[] = {{16, 16}, {20, 16}, {24, 32}, {40, 48}, {1000, 48}, {1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const auto nearest = NearestArgbIcon(icons, c.asked, c.asked);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->width, c.chosen);
  }
  EXPECT_FALSE(NearestArgbIcon({}, 32, 32));
}

TEST(ArgbIconsTest, ComposedOnWhiteByAlphaAndScaledByNearestPixel) {
  // Opaque red, transparent black, half-transparent blue, opaque green.
  const std::vector<uint32_t> pixels = {0xFFFF0000, 0x00000000, 0x800000FF, 0xFF00FF00};
  const BgraImage image = ComposeOnWhite({2, 2, pixels}, 4, 4);
  ASSERT_EQ(image.width, 4);
  const auto bgr = [&](int32_t x, int32_t y) {
    const uint8_t* p = image.row(y) + 4 * x;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(bgr(1, 1), (std::vector<int>{0, 0, 255, 0}));
  EXPECT_EQ(bgr(2, 0), (std::vector<int>{255, 255, 255, 0}));
  EXPECT_EQ(bgr(0, 3), (std::vector<int>{255, 127, 127, 0}));
  EXPECT_EQ(bgr(3, 2), (std::vector<int>{0, 255, 0, 0}));
}

// Refusals that come before any window system is asked.
TEST(BitmapObjectSourcesTest, RefusedBeforeTheSystemIsAsked) {
  新位图操作类 empty;
  EXPECT_FALSE(empty.CopyToClipboard());
  新位图操作类 icon;
  EXPECT_FALSE(icon.LoadFromIcon(IconHandle(1), 32, 32, 12));
  EXPECT_FALSE(icon.LoadFromIcon(IconHandle(1), 0, 32));
  EXPECT_FALSE(icon.LoadFromIcon(IconHandle(1), 32, 32, 0));
  EXPECT_FALSE(icon.LoadFromIcon(IconHandle(1), 1 << 20, 1 << 20));
  EXPECT_FALSE(icon.LoadFromClipboard(12));
  EXPECT_EQ(icon.GetWidth(), 0);
}

}  // namespace
}  // namespace yunfan::platform

// A window's icon as the bitmap object draws it: table-sim's, on white.
#include "tools/table-sim/window_icon.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bitmap/bitmap_object.h"
#include "platform/argb_icons.h"
#include "platform/window.h"
#include "tests/support/table_sim.h"
#include "tools/table-sim/window_tree.h"

namespace yunfan {
namespace {

using testing_support::TableSim;

#ifndef _WIN32
// On X11 the window stands for its icon.
TEST(WindowIconTest, TableSimsIconIsDrawnOnWhiteAtTheNearestSize) {
  const auto sim = TableSim::Start({"--mode", "five"});
  ASSERT_NE(sim, nullptr);
  const WindowHandle table =
      platform::FindWindowByClassAndTitle({}, table_sim::kTableClass, "斗牛1百场 ");
  ASSERT_TRUE(table);
  struct Case {
    int32_t size;      // asked for
    int32_t iconSide;  // the icon it is drawn from
  } cases[] = {{32, 32}, {16, 16}, {20, 16}, {64, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<uint32_t> argb = table_sim::WindowIconArgb(c.iconSide);
    const BgraImage expected =
        platform::ComposeOnWhite({c.iconSide, c.iconSide, argb}, c.size, c.size);
    新位图操作类 icon;
    ASSERT_TRUE(icon.LoadFromIcon(IconHandle(table.value()), c.size, c.size));
    ASSERT_EQ(icon.GetWidth(), c.size);
    ASSERT_EQ(icon.GetHeight(), c.size);
    EXPECT_EQ(icon.GetBitsPerPixel(), 32);
    for (int32_t y = 0; y < c.size; ++y)
      for (int32_t x = 0; x < c.size; ++x) {
        const uint8_t* bgr = expected.row(y) + 4 * x;
        const uint32_t colour = bgr[2] | bgr[1] << 8 | bgr[0] << 16;
        ASSERT_EQ(icon.ReadPixel(x, y), colour) << "at " << x << ", " << y;
      }
  }
  // Given only the icon: 32 x 32 x 32 bits, the corners (transparent) white.
  新位图操作类 icon;
  ASSERT_TRUE(icon.LoadFromIcon(IconHandle(table.value())));
  EXPECT_EQ(icon.GetWidth(), 32);
  EXPECT_EQ(icon.GetBitsPerPixel(), 32);
  EXPECT_EQ(icon.ReadPixel(0, 0), 0xFFFFFFu);
  // The game frame has no icon of its own.
  EXPECT_FALSE(icon.LoadFromIcon(IconHandle(sim->gameFrame().value())));
  EXPECT_EQ(icon.GetWidth(), 0);
}
#endif

}  // namespace
}  // namespace yunfan

// A window's icon as the bitmap object draws it: table-sim's, on white.
#include "tools/table-sim/window_icon.h"

#ifdef _WIN32
#include "tools/table-sim/window_icon_win32.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "bitmap/bitmap_object.h"
#include "platform/argb_icons.h"
#include "platform/window.h"
#include "tests/support/table_sim.h"
#include "tools/table-sim/window_tree.h"

namespace yunfan {
namespace window_icon_test {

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
#else
// The icon table-sim gives its window, made in this process: Wine cannot draw
// an icon handle of another process.
TEST(WindowIconTest, TableSimsIconIsDrawnOnWhite) {
  const table_sim::OwnedIcon handle = table_sim::MakeWindowIcon(32);
  ASSERT_NE(handle, nullptr);
  const BgraImage expected =
      platform::ComposeOnWhite({32, 32, table_sim::WindowIconArgb(32)}, 32, 32);
  // Given only the icon: 32 x 32 x 32 bits.
  新位图操作类 icon;
  ASSERT_TRUE(icon.LoadFromIcon(IconHandle(reinterpret_cast<std::uintptr_t>(handle.get()))));
  ASSERT_EQ(icon.GetWidth(), 32);
  ASSERT_EQ(icon.GetHeight(), 32);
  EXPECT_EQ(icon.GetBitsPerPixel(), 32);
  EXPECT_EQ(icon.ReadPixel(0, 0), 0xFFFFFFu) << "a transparent corner is not white";
  // The system blends the half-transparent shadow with its own rounding.
  int worst = 0;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const uint8_t* bgr = expected.row(y) + 4 * x;
      const uint32_t got = icon.ReadPixel(x, y);
      for (int channel = 0; channel < 3; ++channel) {
        const int want = bgr[2 - channel], have = (got >> (8 * channel)) & 0xFF;
        worst = std::max(worst, std::abs(want - have));
      }
    }
  EXPECT_LE(worst, 2);
  // A handle that is no icon is refused, the object left empty.
  EXPECT_FALSE(icon.LoadFromIcon(IconHandle(0x7FFF0123)));
  EXPECT_EQ(icon.GetWidth(), 0);
}
#endif

}  // namespace
}  // namespace yunfan

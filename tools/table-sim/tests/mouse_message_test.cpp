/*
 * Checks the three mouse translations against tables of literal values: a message number to its
 * name, the packed words of a posted message to signed coordinates, and an X pointer event to the
 * same message form. The numbers are written out rather than taken from the header, so a wrong
 * constant there shows up here.
 */
#include "tools/table-sim/mouse_message.h"

#include <gtest/gtest.h>

namespace yunfan::table_sim {
namespace mouse_message_test {

TEST(TableSimMouse, MessagesAreNamedLikeWin32) {
  const std::vector<std::pair<uint32_t, std::string>> cases{
      {0x0200, "WM_MOUSEMOVE"},     {0x0201, "WM_LBUTTONDOWN"}, {0x0202, "WM_LBUTTONUP"},
      {0x0203, "WM_LBUTTONDBLCLK"}, {0x0204, "WM_RBUTTONDOWN"}, {0x0205, "WM_RBUTTONUP"},
      {0x0206, "WM_RBUTTONDBLCLK"}, {0x0207, "WM_MBUTTONDOWN"}, {0x0208, "WM_MBUTTONUP"},
      {0x0209, "WM_MBUTTONDBLCLK"}, {0x020A, "WM_MOUSEWHEEL"},  {0x007B, "WM_CONTEXTMENU"},
      {0x020B, "0x020B"},           {0x0000, "0x0000"},         {0x1234ABCD, "0x1234ABCD"},
  };
  // A number without a name comes out as upper-case hex, padded to four digits but not cut: 0
  // gives 0x0000, 0x1234ABCD keeps all eight.
  for (const auto& [message, name] : cases) EXPECT_EQ(MouseMessageName(message), name);
}

TEST(TableSimMouse, LParamSplitsIntoSignedWords) {
  EXPECT_EQ(MouseMessageFromWords(0x201, 1, (200u << 16) | 100u),
            (MouseMessage{0x201, 1, 100, 200}));
  // The low word is x and the high word y, each sign-extended: 0xFFFF becomes -1 and 0xFFFE
  // becomes -2.
  EXPECT_EQ(MouseMessageFromWords(0x200, 0, 0xFFFEFFFFu), (MouseMessage{0x200, 0, -1, -2}));
  EXPECT_EQ(MouseMessageFromWords(0x20A, 0xFF880000u, 0x80007FFFu),
            (MouseMessage{0x20A, 0xFF880000u, 32767, -32768}));
}

TEST(TableSimMouse, XEventsDecodeToThePostedMessages) {
  using K = XPointerEventKind;
  const unsigned b1 = kXButton1Mask, b2 = kXButton2Mask, b3 = kXButton3Mask;
  const unsigned shift = kXShiftMask, ctrl = kXControlMask, lock = 1u << 1;
  struct Case {
    XPointerEvent event;
    std::optional<MouseMessage> expected;
  };
  // Coordinates wrap to 16 bits, so 70000 arrives as 70000 - 65536 = 4464. The key bits follow the
  // event's state as it stands: a press of button 1 with state 0 gives 0. Buttons 4 and 5 are
  // wheel notches of +120 (0x0078) and -120 (0xFF88) in the high word; their releases give
  // nothing, or a notch would count twice.
  const std::vector<Case> cases{
      {{K::kMotion, 0, 0, 10, 20}, MouseMessage{0x200, 0, 10, 20}},
      {{K::kMotion, 0, b1 | b3 | shift | ctrl | b2, 1, 2}, MouseMessage{0x200, 0x1F, 1, 2}},
      {{K::kMotion, 0, lock, -5, 70000}, MouseMessage{0x200, 0, -5, 4464}},
      {{K::kButtonPress, 1, b1, 100, 200}, MouseMessage{0x201, 1, 100, 200}},
      {{K::kButtonPress, 1, 0, 100, 200}, MouseMessage{0x201, 0, 100, 200}},
      {{K::kButtonRelease, 1, b1, 100, 200}, MouseMessage{0x202, 1, 100, 200}},
      {{K::kButtonPress, 3, b3 | ctrl, 3, 4}, MouseMessage{0x204, 0x0A, 3, 4}},
      {{K::kButtonRelease, 3, 0, 3, 4}, MouseMessage{0x205, 0, 3, 4}},
      {{K::kButtonPress, 2, b2, 5, 6}, MouseMessage{0x207, 0x10, 5, 6}},
      {{K::kButtonRelease, 2, shift, 5, 6}, MouseMessage{0x208, 0x04, 5, 6}},
      {{K::kButtonPress, 4, 0, 7, 8}, MouseMessage{0x20A, 0x00780000u, 7, 8}},
      {{K::kButtonPress, 5, b1 | shift, 7, 8}, MouseMessage{0x20A, 0xFF880005u, 7, 8}},
      {{K::kButtonRelease, 4, 0, 7, 8}, std::nullopt},
      {{K::kButtonRelease, 5, 0, 7, 8}, std::nullopt},
      {{K::kButtonPress, 6, 0, 7, 8}, std::nullopt},
      {{K::kButtonRelease, 8, 0, 7, 8}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(DecodeXPointerEvent(cases[i].event), cases[i].expected) << "case " << i;
  }
}

}  // namespace
}  // namespace yunfan::table_sim

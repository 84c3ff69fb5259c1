/*
 * Turns X pointer events and raw Win32 words into the same MouseMessage form, and gives message
 * numbers a printable name. For an X event, the state mask is first translated into wParam bits,
 * then the kind and button choose the message. Nothing here keeps state, so the functions can be
 * called in any order.
 */
#include "tools/table-sim/mouse_message.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace yunfan::table_sim {
namespace {

struct NamedMessage {
  uint32_t message;
  std::string_view name;
};

constexpr std::array<NamedMessage, 12> kMessageNames{{
    {kWmMouseMove, "WM_MOUSEMOVE"},
    {kWmLButtonDown, "WM_LBUTTONDOWN"},
    {kWmLButtonUp, "WM_LBUTTONUP"},
    {kWmLButtonDblClk, "WM_LBUTTONDBLCLK"},
    {kWmRButtonDown, "WM_RBUTTONDOWN"},
    {kWmRButtonUp, "WM_RBUTTONUP"},
    {kWmRButtonDblClk, "WM_RBUTTONDBLCLK"},
    {kWmMButtonDown, "WM_MBUTTONDOWN"},
    {kWmMButtonUp, "WM_MBUTTONUP"},
    {kWmMButtonDblClk, "WM_MBUTTONDBLCLK"},
    {kWmMouseWheel, "WM_MOUSEWHEEL"},
    {kWmContextMenu, "WM_CONTEXTMENU"},
}};

// One wheel notch, WHEEL_DELTA.
constexpr int16_t kWheelDelta = 120;

// Reading the low 16 bits as signed keeps negative coordinates: 0xFFFFFFF6 is cut to 0xFFF6, which
// is -10.
int16_t LowWord(uint32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// The two layouts order the buttons differently, so each bit is mapped by hand: state 0x0401
// (button 3 and Shift) becomes 0x0006.
uint32_t ModifierBitsFromXState(unsigned state) {
  uint32_t bits = 0;
  if (state & kXButton1Mask) bits |= kMkLButton;
  if (state & kXButton3Mask) bits |= kMkRButton;
  if (state & kXShiftMask) bits |= kMkShift;
  if (state & kXControlMask) bits |= kMkControl;
  if (state & kXButton2Mask) bits |= kMkMButton;
  return bits;
}

// The delta fills the high word and the modifiers the low one: -120 is 0xFF88, so with kMkControl
// the result is 0xFF880008.
uint32_t WheelWParam(int16_t delta, uint32_t modifierBits) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) | modifierBits;
}

// Any kind but a press counts as a release here, so the caller must deal with motion first.
std::optional<uint32_t> ButtonMessage(XPointerEventKind kind, unsigned button) {
  const bool press = kind == XPointerEventKind::kButtonPress;
  switch (button) {
    case 1:
      return press ? kWmLButtonDown : kWmLButtonUp;
    case 2:
      return press ? kWmMButtonDown : kWmMButtonUp;
    case 3:
      return press ? kWmRButtonDown : kWmRButtonUp;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string MouseMessageName(uint32_t message) {
  for (const NamedMessage& entry : kMessageNames) {
    if (entry.message == message) return std::string(entry.name);
  }
  // Four digits are only a minimum; the longest result, "0x" with eight digits and the terminator,
  // takes 11 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(message));
  return text;
}

MouseMessage MouseMessageFromWords(uint32_t message, uint32_t wParam, uint32_t lParam) {
  return MouseMessage{message, wParam, LowWord(lParam), LowWord(lParam >> 16)};
}

std::optional<MouseMessage> DecodeXPointerEvent(const XPointerEvent& event) {
  const uint32_t modifiers = ModifierBitsFromXState(event.state);
  const int16_t x = LowWord(static_cast<uint32_t>(event.x));
  const int16_t y = LowWord(static_cast<uint32_t>(event.y));
  if (event.kind == XPointerEventKind::kMotion) {
    return MouseMessage{kWmMouseMove, modifiers, x, y};
  }
  if (event.button == 4 || event.button == 5) {
    // A notch travels as a press and release pair; the press carries it.
    if (event.kind == XPointerEventKind::kButtonRelease) return std::nullopt;
    const int16_t delta = event.button == 4 ? kWheelDelta : static_cast<int16_t>(-kWheelDelta);
    return MouseMessage{kWmMouseWheel, WheelWParam(delta, modifiers), x, y};
  }
  const std::optional<uint32_t> message = ButtonMessage(event.kind, event.button);
  if (!message) return std::nullopt;
  return MouseMessage{*message, modifiers, x, y};
}

}  // namespace yunfan::table_sim

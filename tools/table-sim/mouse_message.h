#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace yunfan::table_sim {

// Win32 message numbers the table reacts to or names in its log.
inline constexpr uint32_t kWmContextMenu = 0x007B;
inline constexpr uint32_t kWmMouseMove = 0x0200;
inline constexpr uint32_t kWmLButtonDown = 0x0201;
inline constexpr uint32_t kWmLButtonUp = 0x0202;
inline constexpr uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr uint32_t kWmRButtonDown = 0x0204;
inline constexpr uint32_t kWmRButtonUp = 0x0205;
inline constexpr uint32_t kWmRButtonDblClk = 0x0206;
inline constexpr uint32_t kWmMButtonDown = 0x0207;
inline constexpr uint32_t kWmMButtonUp = 0x0208;
inline constexpr uint32_t kWmMButtonDblClk = 0x0209;
inline constexpr uint32_t kWmMouseWheel = 0x020A;

// Modifier bits of a mouse message's wParam.
inline constexpr uint32_t kMkLButton = 0x0001;
inline constexpr uint32_t kMkRButton = 0x0002;
inline constexpr uint32_t kMkShift = 0x0004;
inline constexpr uint32_t kMkControl = 0x0008;
inline constexpr uint32_t kMkMButton = 0x0010;

// One mouse message as the game frame's window procedure sees it; x and y
// are the signed words of lParam.
struct MouseMessage {
  uint32_t message = 0;
  uint32_t wParam = 0;
  int16_t x = 0;
  int16_t y = 0;

  friend bool operator==(const MouseMessage&, const MouseMessage&) = default;
};

// "WM_LBUTTONDOWN" and friends, or "0x%04X" for a message without a name here.
std::string MouseMessageName(uint32_t message);

// The message of raw Win32 words, splitting lParam as GET_X_LPARAM and
// GET_Y_LPARAM do.
MouseMessage MouseMessageFromWords(uint32_t message, uint32_t wParam, uint32_t lParam);

// Core pointer event masks of the X protocol (the values of <X11/X.h>),
// repeated here so the decoding below builds and tests without X headers.
inline constexpr unsigned kXShiftMask = 1u << 0;
inline constexpr unsigned kXControlMask = 1u << 2;
inline constexpr unsigned kXButton1Mask = 1u << 8;
inline constexpr unsigned kXButton2Mask = 1u << 9;
inline constexpr unsigned kXButton3Mask = 1u << 10;

enum class XPointerEventKind { kMotion, kButtonPress, kButtonRelease };

// The fields of a MotionNotify, ButtonPress or ButtonRelease event that carry
// a posted mouse message; `button` is unused for motion.
struct XPointerEvent {
  XPointerEventKind kind = XPointerEventKind::kMotion;
  unsigned button = 0;
  unsigned state = 0;
  int x = 0;
  int y = 0;
};

// Turns a pointer event back into the Win32 message our sender made it from:
// motion is WM_MOUSEMOVE, buttons 1/3/2 the left/right/middle down and up,
// a press of 4 or 5 one wheel notch up or down. Wheel releases and buttons
// beyond 5 carry no message and give std::nullopt.
std::optional<MouseMessage> DecodeXPointerEvent(const XPointerEvent& event);

}  // namespace yunfan::table_sim

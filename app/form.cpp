/*
 * Describes the main window as plain data, without creating it. The icon, the usage text and one
 * description per control are gathered into a single window description, and the caller's handlers
 * are copied into it for the timer, the closing and three of the controls. A control is tied to
 * its group box by the parent's id, with 0 for those placed directly on the window.
 */
#include "app/form.h"

#include <cstring>

#include "app/build_settings.h"
#include "embedded_app_files.h"

namespace yunfan {
namespace {

using platform::ControlDescription;
using platform::ControlKind;

// The icon, a 32 x 32 picture with alpha kept as the program's own 32-bit
// BMP file (bottom row first); top row first for the window.
std::vector<uint8_t> IconPixels() {
  // A row of 32 pixels at 4 bytes takes 128 bytes, already a multiple of four, so the BMP rows
  // carry no padding to skip.
  constexpr std::size_t kSide = 32, kHeader = 54, kRow = kSide * 4;
  const std::span<const uint8_t> file = embedded::ProgramIcon();
  // Only a file of exactly 54 + 128 * 32 = 4150 bytes is read, which keeps every copy below inside
  // it; with another size the result is empty.
  if (file.size() != kHeader + kRow * kSide) return {};
  std::vector<uint8_t> pixels(kRow * kSide);
  // Row 0 of the result comes from file row 31, at offset 54 + 31 * 128 = 4022.
  for (std::size_t y = 0; y < kSide; ++y)
    std::memcpy(pixels.data() + y * kRow, file.data() + kHeader + (kSide - 1 - y) * kRow, kRow);
  return pixels;
}

std::string UsageText() {
  // The first literal is made a std::string so that each + after it joins text; two bare literals
  // cannot be added.
  return std::string("使用方法：进入游戏大厅，点击开始挂机即可。\r\n\r\n") +
         "获取最新版本，请加群：" + kChatGroupNumber + "\r\n\r\n" +
         "特别注意：请选择摆牌模式。\r\n\r\n" + "软件仅用于学习交流，请勿用于非法用途。";
}

// Fields not given here keep their defaults, and the form changes them afterwards through
// c.back().
ControlDescription Control(int id, int parent, ControlKind kind, std::string text, int32_t left,
                           int32_t top, int32_t width, int32_t height) {
  ControlDescription control;
  control.id = id;
  control.parent = parent;
  control.kind = kind;
  control.text = std::move(text);
  control.left = left;
  control.top = top;
  control.width = width;
  control.height = height;
  return control;
}

}  // namespace

const std::array<std::string, 4>& PromotionalPages() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // usable.
  static const std::array<std::string, 4> pages = {kPromotionalPage1, kPromotionalPage2,
                                                   kPromotionalPage3, kPromotionalPage4};
  return pages;
}

platform::WindowDescription MainWindowForm(FormHandlers handlers) {
  platform::WindowDescription window;
  window.title = kMainWindowTitle;
  window.outerWidth = 356;
  window.outerHeight = 342;
  window.iconBgra = IconPixels();
  window.timerTick = handlers.OnTimerTick;
  window.destroying = handlers.OnMainWindowDestroying;

  // Group boxes come before the controls inside them.
  auto& c = window.controls;
  // Positions count from the parent's corner: 单选框2 has top 12 inside 分组框3 at 104, so it sits 116
  // down the window.
  c.push_back(Control(分组框1, 0, ControlKind::kGroupBox, "五人牛牛功能区", 8, 11, 336, 85));
  c.push_back(Control(分组框2, 分组框1, ControlKind::kGroupBox, "附加功能区", 168, 8, 160, 72));
  // c.back() is the control pushed last, so each such line must directly follow its own push_back.
  c.back().enabled = false;
  c.push_back(Control(分组框3, 0, ControlKind::kGroupBox, "通比牛牛功能区", 8, 104, 152, 40));
  c.push_back(Control(选择框5, 分组框1, ControlKind::kCheckBox, "开启附加功能", 104, 10, 56, 24));
  c.back().clicked = handlers.OnExtraFeaturesClicked;
  c.push_back(Control(选择框4, 分组框2, ControlKind::kCheckBox, "随机压注", 16, 40, 72, 16));
  c.push_back(
      Control(选择框3, 分组框2, ControlKind::kCheckBox, "自动识别摆牌模式", 16, 16, 120, 16));
  c.push_back(Control(单选框2, 分组框3, ControlKind::kRadioButton, "挂通比牛牛", 12, 12, 84, 24));
  c.push_back(Control(选择框2, 分组框1, ControlKind::kCheckBox, "是否换桌", 11, 57, 72, 16));
  c.push_back(Control(选择框1, 分组框1, ControlKind::kCheckBox, "是否抢庄", 10, 33, 72, 16));
  c.push_back(Control(单选框1, 分组框1, ControlKind::kRadioButton, "挂五人牛牛", 8, 13, 80, 16));
  c.push_back(Control(标签2, 0, ControlKind::kLabel, "云帆桌伴\r\n看按钮、点按钮的牌桌挂机助手", 11,
                      160, 325, 48));
  c.back().style = {"宋体", 19, 400, 0x00FF00FF, true};
  c.push_back(Control(标签1, 0, ControlKind::kLabel, UsageText(), 43, 216, 264, 88));
  c.push_back(Control(按钮2, 0, ControlKind::kPushButton, "停止挂机", 264, 118, 56, 24));
  c.back().clicked = handlers.OnStopClicked;
  c.push_back(Control(按钮1, 0, ControlKind::kPushButton, "开始挂机", 184, 119, 56, 24));
  c.back().clicked = handlers.OnStartClicked;
  return window;
}

}  // namespace yunfan

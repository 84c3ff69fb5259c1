#include "platform/window.h"

#include <windows.h>

#include "platform/failure.h"
#include "platform/win32/handle_casts.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_text.h"

namespace yunfan::platform {

using win32::AsHwnd;
using win32::Succeeded;
using win32::ToHandle;
using win32::Widen;

WindowHandle FindWindowByClassAndTitle(WindowHandle parent, std::string_view className,
                                       std::string_view title) {
  if (parent && !IsWindow(AsHwnd(parent))) {
    RecordFailure("FindWindowExW", "the parent is no window");
    return {};
  }
  const std::wstring wideClass = Widen(className), wideTitle = Widen(title);
  return ToHandle(FindWindowExW(AsHwnd(parent), nullptr, wideClass.c_str(), wideTitle.c_str()));
}

WindowHandle DesktopWindow() { return ToHandle(GetDesktopWindow()); }

std::optional<Rect> ClientRect(WindowHandle window) {
  RECT rect{};
  if (!Succeeded(GetClientRect(AsHwnd(window), &rect), "GetClientRect")) return std::nullopt;
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

std::optional<Rect> WindowRect(WindowHandle window) {
  RECT rect{};
  if (!Succeeded(GetWindowRect(AsHwnd(window), &rect), "GetWindowRect")) return std::nullopt;
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

std::optional<Point> ClientToScreen(WindowHandle window, Point client) {
  POINT point{client.x, client.y};
  if (!Succeeded(::ClientToScreen(AsHwnd(window), &point), "ClientToScreen")) return std::nullopt;
  return Point{point.x, point.y};
}

bool IsMinimised(WindowHandle window) { return IsIconic(AsHwnd(window)) != FALSE; }

bool IsVisible(WindowHandle window) { return IsWindowVisible(AsHwnd(window)) != FALSE; }

std::optional<uint32_t> WindowOwner(WindowHandle window) {
  DWORD process = 0;
  if (!Succeeded(GetWindowThreadProcessId(AsHwnd(window), &process) != 0,
                 "GetWindowThreadProcessId"))
    return std::nullopt;
  return static_cast<uint32_t>(process);
}

}  // namespace yunfan::platform

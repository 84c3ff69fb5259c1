#include "platform/window.h"

#include <windows.h>

#include "platform/win32/text.h"

namespace yunfan::platform {

using win32::AsHandle;
using win32::AsWindow;
using win32::Widen;

NativeHandle FindWindowByClassAndTitle(NativeHandle parent, std::string_view className,
                                       std::string_view title) {
  if (parent != 0 && !IsWindow(AsWindow(parent))) return 0;
  const std::wstring wideClass = Widen(className), wideTitle = Widen(title);
  return AsHandle(FindWindowExW(AsWindow(parent), nullptr, wideClass.c_str(), wideTitle.c_str()));
}

NativeHandle DesktopWindow() { return AsHandle(GetDesktopWindow()); }

std::optional<Rect> ClientRect(NativeHandle window) {
  RECT rect{};
  if (!GetClientRect(AsWindow(window), &rect)) return std::nullopt;
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

std::optional<Rect> WindowRect(NativeHandle window) {
  RECT rect{};
  if (!GetWindowRect(AsWindow(window), &rect)) return std::nullopt;
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

std::optional<Point> ClientToScreen(NativeHandle window, Point client) {
  POINT point{client.x, client.y};
  if (!::ClientToScreen(AsWindow(window), &point)) return std::nullopt;
  return Point{point.x, point.y};
}

bool IsMinimised(NativeHandle window) { return IsIconic(AsWindow(window)) != FALSE; }

bool IsVisible(NativeHandle window) { return IsWindowVisible(AsWindow(window)) != FALSE; }

}  // namespace yunfan::platform

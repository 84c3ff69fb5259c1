#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/handles.h"

namespace yunfan::platform {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

// The first window, from the top of the stacking (Z) order, whose class and
// title both equal the given UTF-8 texts exactly: among the top-level windows
// when parent is 0, otherwise among parent's direct children only. 0 when
// there is none, or when parent is dead.
//
// On X11 a window's class is the class part of WM_CLASS and its title is
// _NET_WM_NAME, else WM_NAME; the top-level windows are the desktop's client
// windows, with or without a window manager.
NativeHandle FindWindowByClassAndTitle(NativeHandle parent, std::string_view className,
                                       std::string_view title);

// The window that stands for the whole desktop (the root window on X11).
NativeHandle DesktopWindow();

// The client area, left and top 0. std::nullopt for a dead handle.
std::optional<Rect> ClientRect(NativeHandle window);

// The window's outer rectangle, frame included, in screen coordinates. On X11
// a window's own rectangle (the window manager's frame is another window).
std::optional<Rect> WindowRect(NativeHandle window);

// A client point in screen coordinates.
std::optional<Point> ClientToScreen(NativeHandle window, Point client);

// Minimised (iconic) itself; a child of a minimised window is not, but it is
// not visible either.
bool IsMinimised(NativeHandle window);
// Shown, and so are all its ancestors.
bool IsVisible(NativeHandle window);

}  // namespace yunfan::platform

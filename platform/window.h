#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/geometry.h"
#include "core/handles.h"

namespace yunfan::platform {

// The first window, from the top of the stacking (Z) order, whose class and
// title both equal the given UTF-8 texts exactly: among the top-level windows
// when parent is none, otherwise among parent's direct children only. 0 when
// there is none, or when parent is dead.
//
// On X11 a window's class is the class part of WM_CLASS and its title is
// _NET_WM_NAME, else WM_NAME; the top-level windows are the desktop's client
// windows, with or without a window manager.
WindowHandle FindWindowByClassAndTitle(WindowHandle parent, std::string_view className,
                                       std::string_view title);

// The window that stands for the whole desktop (the root window on X11).
WindowHandle DesktopWindow();

// The client area, left and top 0. std::nullopt for a dead handle.
std::optional<Rect> ClientRect(WindowHandle window);

// The window's outer rectangle, frame included, in screen coordinates. On X11
// a window's own rectangle (the window manager's frame is another window).
std::optional<Rect> WindowRect(WindowHandle window);

// A client point in screen coordinates.
std::optional<Point> ClientToScreen(WindowHandle window, Point client);

// Minimised (iconic) itself; a child of a minimised window is not, but it is
// not visible either.
bool IsMinimised(WindowHandle window);
// Shown, and so are all its ancestors.
bool IsVisible(WindowHandle window);

// The id of the process that owns the window. On X11 the _NET_WM_PID of the
// window or of its nearest ancestor that has one, as clients set it on their
// top-level windows. std::nullopt for a dead handle, or when no window up
// the tree names its process.
std::optional<uint32_t> WindowOwner(WindowHandle window);

}  // namespace yunfan::platform

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Whether the screen can show the window at all: visible, and neither it nor
// the top-level window it belongs to minimised (on Win32 a child of a
// minimised window still counts as visible).
bool IsOnScreen(WindowHandle window);

// The id of the process that owns the window. On X11 the _NET_WM_PID of the
// window or of its nearest ancestor that has one, as clients set it on their
// top-level windows. std::nullopt for a dead handle, or when no window up
// the tree names its process.
std::optional<uint32_t> WindowOwner(WindowHandle window);

// Learns a window's owner (as WindowOwner does) and where it lies, and from
// then on keeps watch on it, so that WatchedOwner and the mouse messages
// posted to it need not ask again: on X11 the server tells of the window's
// destruction by event, and only after that may its id name another window.
// Called again, it learns where the window lies now. std::nullopt as for
// WindowOwner. On Win32, where asking costs no round trip, it is WindowOwner.
std::optional<uint32_t> WatchWindow(WindowHandle window);

// The owner WatchWindow learnt, for as long as the window has not been
// destroyed since (std::nullopt after, with the failure recorded), at no
// request to the server; a window not watched is asked as WindowOwner asks.
std::optional<uint32_t> WatchedOwner(WindowHandle window);

// A top-level window that lies over part of another, as a person would name
// it: on X11 the client window, not the window manager's frame around it.
struct CoveringWindow {
  WindowHandle window;
  std::string title;      // UTF-8; may be empty
  std::string className;  // X11: the class part of WM_CLASS; Win32: the registered class
  Rect rect;              // outer rectangle in screen coordinates
};

// The shown top-level windows above `window`'s own top-level window in the
// stacking order whose rectangles overlap `area` (screen coordinates),
// topmost first. `window`'s own top-level window and its descendants are
// never among them. Empty for a dead handle, with the failure recorded.
std::vector<CoveringWindow> WindowsCovering(WindowHandle window, const Rect& area);

// The rectangles of the monitors the screen shows, in screen coordinates: on
// Win32 each display monitor's; on X11 the screen's (the root window's), as
// one rectangle. Empty, with the failure recorded, when the system cannot
// tell (no display).
std::vector<Rect> MonitorRects();

// How much the system stretches the window's pixels on their way to the
// screen, in percent: on Win32 the scale of the window's monitor when the
// window is not DPI-aware (Windows then draws it enlarged, smoothed); 100
// when the window is aware or the scale is 100 %, and always on X11, which
// stretches nothing. std::nullopt when the system cannot tell (a dead
// handle, or a Windows without per-window awareness).
std::optional<int32_t> SystemStretchPercent(WindowHandle window);

}  // namespace yunfan::platform

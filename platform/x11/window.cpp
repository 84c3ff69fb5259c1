#include "platform/window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/saturate.h"
#include "platform/x11/display.h"
#include "platform/x11/window_tree.h"
#include "platform/x11/window_watch.h"

namespace yunfan::platform {
namespace {

using x11::Connection;
using x11::ErrorTrap;
using x11::XFreeDeleter;

struct Atoms {
  Atom netWmName;
  Atom utf8String;
  Atom wmState;
  Atom netWmPid;
};

const Atoms& AtomsOf(Display* display) {
  static std::once_flag interned;
  static Atoms atoms{};
  std::call_once(interned, [display] {
    atoms.netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    atoms.utf8String = XInternAtom(display, "UTF8_STRING", False);
    atoms.wmState = XInternAtom(display, "WM_STATE", False);
    atoms.netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  });
  return atoms;
}

// The bytes of a window property of the given type, or std::nullopt.
std::optional<std::vector<unsigned char>> PropertyBytes(Display* display, Window window,
                                                        Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 1 << 16, False, type,
                                        &actualType, &format, &count, &remaining, &raw);
  std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
  if (status != Success || actualType != type || data == nullptr) return std::nullopt;
  const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
  return std::vector<unsigned char>(data.get(), data.get() + count * unit);
}

std::optional<Window> ParentOf(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* raw = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &raw, &count) == 0) return std::nullopt;
  std::unique_ptr<Window, XFreeDeleter> children(raw);
  return parent;
}

std::optional<uint32_t> PidOf(Display* display, Window window) {
  const auto pid = PropertyBytes(display, window, AtomsOf(display).netWmPid, XA_CARDINAL);
  long value = 0;
  if (!pid || pid->size() < sizeof value) return std::nullopt;
  std::memcpy(&value, pid->data(), sizeof value);
  return static_cast<uint32_t>(value);
}

// Children from the top of the stacking order down.
std::vector<Window> ChildrenTopFirst(Display* display, Window parent) {
  Window root = 0, parentOfParent = 0;
  Window* raw = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parentOfParent, &raw, &count) == 0) return {};
  std::unique_ptr<Window, XFreeDeleter> children(raw);
  return std::vector<Window>(std::make_reverse_iterator(raw + count),
                             std::make_reverse_iterator(raw));
}

std::optional<XWindowAttributes> AttributesOf(Display* display, Window window) {
  ErrorTrap trap(display);
  XWindowAttributes attributes{};
  const Status status = XGetWindowAttributes(display, window, &attributes);
  if (trap.refused(status, "XGetWindowAttributes")) return std::nullopt;
  return attributes;
}

Window XWindowOf(WindowHandle window) { return static_cast<Window>(window.value()); }

// The root's child that holds the window: a window manager's frame when there
// is one. std::nullopt when the window is dead, or is the root itself.
// Every window on the way, the window itself first, is added to `chain`
// when given.
std::optional<Window> TopLevelOf(Display* display, Window window,
                                 std::vector<Window>* chain = nullptr) {
  const Window root = DefaultRootWindow(display);
  for (Window current = window; current != root;) {
    if (chain != nullptr) chain->push_back(current);
    const auto parent = ParentOf(display, current);
    if (!parent || *parent == None) return std::nullopt;
    if (*parent == root) return current;
    current = *parent;
  }
  return std::nullopt;
}

bool Overlap(const Rect& a, const Rect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// A handle that names no window is refused before the server is asked.
bool IsNamed(WindowHandle window, std::string_view call) {
  if (window) return true;
  RecordFailure(call, "no window (handle 0)");
  return false;
}

}  // namespace

WindowHandle FindWindowByClassAndTitle(WindowHandle parent, std::string_view className,
                                       std::string_view title) {
  Display* display = Connection();
  if (display == nullptr) return {};
  const bool topLevel = !parent;
  const Window searched = topLevel ? DefaultRootWindow(display) : XWindowOf(parent);
  const x11::LookupKey key{searched, std::string(className), std::string(title)};
  if (const auto kept = x11::KeptLookup(key)) return *kept ? WindowHandle(*kept) : WindowHandle();
  const uint64_t generation = x11::LookupGeneration();
  std::vector<Window> candidates;
  {
    ErrorTrap trap(display);
    candidates = ChildrenTopFirst(display, searched);
    if (trap.failedBeforeReply("XQueryTree")) return {};
  }
  std::vector<Window> read{searched};
  // The whole level's client windows, then all their names, each in one go.
  if (topLevel)
    candidates = x11::ClientWindowsOf(display, candidates, &read);
  else
    read.insert(read.end(), candidates.begin(), candidates.end());
  const std::vector<x11::WindowNames> names = x11::NamesOf(display, candidates);
  Window found = None;
  for (std::size_t i = 0; i < candidates.size() && found == None; ++i)
    if (names[i].className == className && names[i].title == title) found = candidates[i];
  x11::KeepLookup(key, found, read, generation);
  return found != None ? WindowHandle(found) : WindowHandle();
}

WindowHandle DesktopWindow() {
  Display* display = Connection();
  return display == nullptr ? WindowHandle() : WindowHandle(DefaultRootWindow(display));
}

std::optional<Rect> ClientRect(WindowHandle window) {
  Display* display = Connection();
  if (display == nullptr || !IsNamed(window, "XGetWindowAttributes")) return std::nullopt;
  if (const auto known = x11::CurrentlyKnownWindow(XWindowOf(window)))
    return Rect{0, 0, known->width, known->height};
  const auto attributes = AttributesOf(display, XWindowOf(window));
  if (!attributes) return std::nullopt;
  return Rect{0, 0, attributes->width, attributes->height};
}

std::optional<Point> ClientToScreen(WindowHandle window, Point client) {
  Display* display = Connection();
  if (display == nullptr || !IsNamed(window, "XTranslateCoordinates")) return std::nullopt;
  if (const auto known = x11::CurrentlyKnownWindow(XWindowOf(window)))
    return Point{SaturateToInt32(int64_t{known->rootOrigin.x} + client.x),
                 SaturateToInt32(int64_t{known->rootOrigin.y} + client.y)};
  ErrorTrap trap(display);
  int x = 0, y = 0;
  Window child = 0;
  const Bool onScreen = XTranslateCoordinates(
      display, XWindowOf(window), DefaultRootWindow(display), client.x, client.y, &x, &y, &child);
  if (trap.refused(onScreen, "XTranslateCoordinates")) return std::nullopt;
  return Point{x, y};
}

std::optional<Rect> WindowRect(WindowHandle window) {
  const auto size = ClientRect(window);
  const auto origin = size ? ClientToScreen(window, {0, 0}) : std::nullopt;
  if (!origin) return std::nullopt;
  return Rect{origin->x, origin->y, origin->x + size->right, origin->y + size->bottom};
}

bool IsMinimised(WindowHandle window) {
  Display* display = Connection();
  if (display == nullptr || !window) return false;
  ErrorTrap trap(display);
  const Atom wmState = AtomsOf(display).wmState;
  const auto state = PropertyBytes(display, XWindowOf(window), wmState, wmState);
  long value = 0;
  if (state && state->size() >= sizeof value) std::memcpy(&value, state->data(), sizeof value);
  return value == IconicState;
}

bool IsVisible(WindowHandle window) {
  Display* display = Connection();
  if (display == nullptr || !IsNamed(window, "XGetWindowAttributes")) return false;
  if (const auto known = x11::CurrentlyKnownWindow(XWindowOf(window))) return known->viewable;
  const auto attributes = AttributesOf(display, XWindowOf(window));
  return attributes && attributes->map_state == IsViewable;
}

// A minimised window is unmapped, and so is everything inside it.
bool IsOnScreen(WindowHandle window) { return IsVisible(window); }

std::optional<uint32_t> WindowOwner(WindowHandle window) {
  Display* display = Connection();
  if (display == nullptr || !IsNamed(window, "XQueryTree")) return std::nullopt;
  ErrorTrap trap(display);
  const Window root = DefaultRootWindow(display);
  for (Window current = XWindowOf(window); current != root;) {
    if (const auto pid = PidOf(display, current)) return pid;
    const auto parent = ParentOf(display, current);
    if (!parent) break;
    current = *parent;
  }
  if (!trap.failed("XQueryTree"))
    RecordFailure("XGetWindowProperty", "neither the window nor its ancestors name their process");
  return std::nullopt;
}

std::optional<uint32_t> WatchWindow(WindowHandle window) {
  if (Connection() == nullptr || !IsNamed(window, "XSelectInput")) return std::nullopt;
  if (!x11::WatchWindow(XWindowOf(window), [](Window w) { return WindowOwner(WindowHandle(w)); }))
    return std::nullopt;
  return WatchedOwner(window);
}

std::optional<uint32_t> WatchedOwner(WindowHandle window) {
  const auto known = x11::KnownWindow(XWindowOf(window));
  if (!known) return WindowOwner(window);
  if (known->destroyed) {
    RecordFailure("DestroyNotify", "the window was destroyed");
    return std::nullopt;
  }
  return known->owner;
}

// X draws every window at its own pixels; only a live window is answered for.
// The size the connection was told at its start: asking costs no request.
std::vector<Rect> MonitorRects() {
  Display* display = Connection();
  if (display == nullptr) return {};
  const int screen = DefaultScreen(display);
  return {{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}};
}

std::optional<int32_t> SystemStretchPercent(WindowHandle window) {
  Display* display = Connection();
  if (display == nullptr || !IsNamed(window, "XGetWindowAttributes")) return std::nullopt;
  if (!x11::CurrentlyKnownWindow(XWindowOf(window)) && !AttributesOf(display, XWindowOf(window)))
    return std::nullopt;
  return 100;
}

std::vector<CoveringWindow> WindowsCovering(WindowHandle window, const Rect& area) {
  Display* display = Connection();
  if (display == nullptr || !IsNamed(window, "XQueryTree")) return {};
  // Kept while nothing it read has changed: the window's ancestry, the
  // root's children and the names of those that cover.
  const x11::CoveringKey key{XWindowOf(window), area};
  if (auto kept = x11::KeptCovering(key)) return std::move(*kept);
  const uint64_t generation = x11::LookupGeneration();
  std::vector<Window> read{DefaultRootWindow(display)};
  std::optional<Window> own;
  std::vector<Window> topFirst;
  {
    ErrorTrap trap(display);
    own = TopLevelOf(display, XWindowOf(window), &read);
    if (trap.failed("XQueryTree")) return {};
    if (own) topFirst = ChildrenTopFirst(display, DefaultRootWindow(display));
  }
  std::vector<Window> overlapping;
  std::vector<Rect> rects;
  // A window that goes away while it is looked at covers nothing: its errors
  // are no failure of the caller's window.
  ErrorTrap siblingsTrap(display);
  for (const Window sibling : topFirst) {
    if (sibling == *own) break;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, sibling, &attributes) == 0) continue;
    if (attributes.c_class == InputOnly || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0)
      continue;
    const int32_t outerWidth = attributes.width + 2 * attributes.border_width;
    const int32_t outerHeight = attributes.height + 2 * attributes.border_width;
    const Rect rect{attributes.x, attributes.y, attributes.x + outerWidth,
                    attributes.y + outerHeight};
    if (!Overlap(rect, area)) continue;
    overlapping.push_back(sibling);
    rects.push_back(rect);
  }
  const std::vector<Window> clients = x11::ClientWindowsOf(display, overlapping, &read);
  const std::vector<x11::WindowNames> names = x11::NamesOf(display, clients);
  read.insert(read.end(), clients.begin(), clients.end());
  std::vector<CoveringWindow> covering;
  for (std::size_t i = 0; i < clients.size(); ++i)
    covering.push_back({WindowHandle(clients[i]), names[i].title.value_or(""),
                        names[i].className.value_or(""), rects[i]});
  x11::KeepCovering(key, covering, read, generation);
  return covering;
}

}  // namespace yunfan::platform

/*
 * Finds windows, measures them and tells what hides or stretches them, turning Windows' answers
 * into the platform's own types. Most functions are single queries that give nullopt on failure.
 * SystemStretchPercent and WindowsCovering rest on functions that a system may lack: Dpi and Dwm
 * look these up on first use and keep them in static tables, where a null pointer means the
 * function is not there.
 */
#include "platform/window.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "core/failure.h"
#include "platform/win32/handle_casts.h"
#include "platform/win32/last_error.h"
#include "platform/win32/owned_handles.h"
#include "platform/win32/wide_text.h"

namespace yunfan::platform {

using win32::AsHwnd;
using win32::OwnedLibrary;
using win32::Succeeded;
using win32::ToHandle;
using win32::Widen;

namespace {

// The per-window DPI calls came with Windows 10 (1607) and shcore with 8.1;
// looked up at run time, so the program still starts where they are missing.
template <typename Function>
Function LookUp(HMODULE module, const char* name) {
  // A null module gives null, so callers test one pointer for a missing DLL and a missing function
  // alike.
  return module == nullptr
             ? nullptr
             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using GetWindowContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
using ContextsEqual = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
using SetThreadContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
// GetDpiForMonitor; 0 is MDT_EFFECTIVE_DPI.
using MonitorDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;

struct DpiFunctions {
  GetWindowContext windowContext = nullptr;
  ContextsEqual equal = nullptr;
  SetThreadContext setThreadContext = nullptr;
  // Keeps the DLL loaded for as long as monitorDpi may be called.
  OwnedLibrary shcore;
  MonitorDpi monitorDpi = nullptr;
};

const DpiFunctions& Dpi() {
  static const DpiFunctions functions = [] {
    DpiFunctions found;
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    found.windowContext = LookUp<GetWindowContext>(user32, "GetWindowDpiAwarenessContext");
    found.equal = LookUp<ContextsEqual>(user32, "AreDpiAwarenessContextsEqual");
    found.setThreadContext = LookUp<SetThreadContext>(user32, "SetThreadDpiAwarenessContext");
    found.shcore.reset(LoadLibraryW(L"shcore.dll"));
    found.monitorDpi = LookUp<MonitorDpi>(found.shcore.get(), "GetDpiForMonitor");
    return found;
  }();
  return functions;
}

// A thread that is not DPI-aware is told 96 for every monitor, so the
// monitor's real scale is asked for as an aware thread; the thread's own
// awareness comes back when the scope ends.
class AwareThreadScope {
 public:
  explicit AwareThreadScope(SetThreadContext set)
      : set_(set),
        previous_(set == nullptr ? nullptr : set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) {}
  ~AwareThreadScope() {
    // Null when the function is missing or refused the change: there is then nothing to put back.
    if (previous_ != nullptr) set_(previous_);
  }
  AwareThreadScope(const AwareThreadScope&) = delete;
  AwareThreadScope& operator=(const AwareThreadScope&) = delete;

 private:
  SetThreadContext set_;
  DPI_AWARENESS_CONTEXT previous_;
};

// DwmGetWindowAttribute came with Vista, in dwmapi.dll; looked up at run
// time so the program starts without it. 14 is DWMWA_CLOAKED.
using DwmAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
constexpr DWORD kDwmCloaked = 14;

struct DwmFunctions {
  OwnedLibrary dwmapi;
  DwmAttribute attribute = nullptr;
};

const DwmFunctions& Dwm() {
  static const DwmFunctions functions = [] {
    DwmFunctions found;
    found.dwmapi.reset(LoadLibraryW(L"dwmapi.dll"));
    found.attribute = LookUp<DwmAttribute>(found.dwmapi.get(), "DwmGetWindowAttribute");
    return found;
  }();
  return functions;
}

// Cloaked windows (those on another virtual desktop, or a store app not yet
// shown) are "visible" but not on the screen.
bool IsCloaked(HWND window) {
  const DwmFunctions& dwm = Dwm();
  // Without the function, as when the call below fails, a window counts as not cloaked.
  if (dwm.attribute == nullptr) return false;
  DWORD cloaked = 0;
  return SUCCEEDED(dwm.attribute(window, kDwmCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

std::string TextOf(HWND window, int (*read)(HWND, LPWSTR, int)) {
  // Room for 511 characters and a terminator; longer text is cut. Both readers return the length
  // without the terminator, and 0 on failure, which gives an empty string.
  std::wstring text(512, L'\0');
  const int length = read(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return win32::Narrow(text);
}

// Wrapped because the system functions use the WINAPI calling convention, which on 32-bit x86
// differs from that of TextOf's pointer.
int ReadTitle(HWND window, LPWSTR text, int size) { return GetWindowTextW(window, text, size); }
int ReadClass(HWND window, LPWSTR text, int size) { return GetClassNameW(window, text, size); }

}  // namespace

// Without a parent the search covers top-level windows, otherwise direct children. Both texts are
// passed as non-null pointers, so both must match; a null would match anything. No match gives an
// empty handle and records no failure.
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

// In client coordinates left and top are 0, so right and bottom are the width and height.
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
  // The :: picks the Windows function; the bare name would find this one.
  if (!Succeeded(::ClientToScreen(AsHwnd(window), &point), "ClientToScreen")) return std::nullopt;
  return Point{point.x, point.y};
}

bool IsMinimised(WindowHandle window) { return IsIconic(AsHwnd(window)) != FALSE; }

bool IsVisible(WindowHandle window) { return IsWindowVisible(AsHwnd(window)) != FALSE; }

bool IsOnScreen(WindowHandle window) {
  HWND hwnd = AsHwnd(window);
  // A child of a minimised window is not iconic itself, so its top-level window is asked.
  // IsWindowVisible already takes the parents into account.
  return IsWindowVisible(hwnd) && !IsIconic(GetAncestor(hwnd, GA_ROOT));
}

std::optional<uint32_t> WindowOwner(WindowHandle window) {
  DWORD process = 0;
  if (!Succeeded(GetWindowThreadProcessId(AsHwnd(window), &process) != 0,
                 "GetWindowThreadProcessId"))
    return std::nullopt;
  return static_cast<uint32_t>(process);
}

// Watching needs no setup here: this and WatchedOwner each ask the system for the process id anew.
std::optional<uint32_t> WatchWindow(WindowHandle window) { return WindowOwner(window); }

std::optional<uint32_t> WatchedOwner(WindowHandle window) { return WindowOwner(window); }

// Coordinates are those of the virtual screen: a monitor left of the primary one has a negative
// left, such as -1920. A failure drops what was collected.
std::vector<Rect> MonitorRects() {
  std::vector<Rect> rects;
  const auto addMonitor = [](HMONITOR, HDC, LPRECT rect, LPARAM into) -> BOOL {
    reinterpret_cast<std::vector<Rect>*>(into)->push_back(
        {static_cast<int32_t>(rect->left), static_cast<int32_t>(rect->top),
         static_cast<int32_t>(rect->right), static_cast<int32_t>(rect->bottom)});
    return TRUE;
  };
  if (!EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&rects))) {
    Failed("EnumDisplayMonitors");
    return {};
  }
  return rects;
}

// A window found to be DPI-unaware gets its monitor's scale, as Windows enlarges what it draws for
// 96 dpi; the others get 100 without the monitor being asked.
std::optional<int32_t> SystemStretchPercent(WindowHandle window) {
  HWND hwnd = AsHwnd(window);
  if (!IsWindow(hwnd)) {
    RecordFailure("GetWindowDpiAwarenessContext", "no such window");
    return std::nullopt;
  }
  const DpiFunctions& dpi = Dpi();
  if (dpi.windowContext == nullptr || dpi.equal == nullptr) {
    RecordFailure("GetWindowDpiAwarenessContext", "this Windows has no per-window DPI awareness");
    return std::nullopt;
  }
  DPI_AWARENESS_CONTEXT context = dpi.windowContext(hwnd);
  if (context == nullptr) {
    win32::Failed("GetWindowDpiAwarenessContext");
    return std::nullopt;
  }
  // Contexts are opaque handles that == cannot compare reliably, so the system compares them.
  const bool unaware = dpi.equal(context, DPI_AWARENESS_CONTEXT_UNAWARE) != FALSE ||
                       dpi.equal(context, DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED) != FALSE;
  if (!unaware) return 100;
  if (dpi.monitorDpi == nullptr) {
    RecordFailure("GetDpiForMonitor", "shcore.dll has no GetDpiForMonitor");
    return std::nullopt;
  }
  HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  UINT dpiX = 0, dpiY = 0;
  HRESULT result = E_FAIL;
  {
    AwareThreadScope aware(dpi.setThreadContext);
    result = dpi.monitorDpi(monitor, kEffectiveDpi, &dpiX, &dpiY);
  }
  if (FAILED(result)) {
    // The error is in the HRESULT, not in GetLastError, so it is passed on.
    win32::Failed("GetDpiForMonitor", static_cast<DWORD>(result));
    return std::nullopt;
  }
  if (dpiX == 0) {
    RecordFailure("GetDpiForMonitor", "the monitor has no resolution");
    return std::nullopt;
  }
  // Adding 48, half of 96, rounds to the nearest percent: 110 dpi gives 11048 / 96 = 115, where
  // plain division would give 114.
  return static_cast<int32_t>((dpiX * 100 + 48) / 96);
}

std::vector<CoveringWindow> WindowsCovering(WindowHandle window, const Rect& area) {
  // A child's siblings are not the windows above it on the desktop, so the walk starts from its
  // top-level window.
  const HWND own = GetAncestor(AsHwnd(window), GA_ROOT);
  if (own == nullptr) {
    if (!IsWindow(AsHwnd(window)))
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // as GetAncestor leaves it unset
    win32::Failed("GetAncestor");
    return {};
  }
  std::vector<CoveringWindow> covering;
  // GW_HWNDPREV walks up the Z order; the list is built bottom up.
  for (HWND above = GetWindow(own, GW_HWNDPREV); above != nullptr;
       above = GetWindow(above, GW_HWNDPREV)) {
    if (!IsWindowVisible(above) || IsIconic(above) || IsCloaked(above)) continue;
    RECT outer{};
    // A window may close during the walk; it is then left out.
    if (!GetWindowRect(above, &outer)) continue;
    const Rect rect{outer.left, outer.top, outer.right, outer.bottom};
    // Right and bottom edges lie outside a rectangle, so mere contact is no overlap: a window
    // starting at 100 does not cover an area ending at 100. An empty area is covered by nothing.
    if (std::max(rect.left, area.left) >= std::min(rect.right, area.right) ||
        std::max(rect.top, area.top) >= std::min(rect.bottom, area.bottom))
      continue;
    covering.push_back({ToHandle(above), TextOf(above, ReadTitle), TextOf(above, ReadClass), rect});
  }
  // Callers get the topmost window first.
  std::reverse(covering.begin(), covering.end());
  return covering;
}

}  // namespace yunfan::platform

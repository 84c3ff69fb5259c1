// The Win32 window of the stand-in table: a top-level window with the table's
// class and title holding the game frame (directly, or inside a panel for the
// grandchild decoy), a child window that paints the frame image (also when
// asked to print itself) and receives the mouse messages posted to it.
// <windows.h> first: the other system headers build on its types.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <windowsx.h>
// clang-format on

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bot/button_templates.h"
#include "core/utf8.h"
#include "platform/arguments.h"
#include "platform/win32/dib_header.h"
#include "tools/table-sim/table_session.h"
#include "tools/table-sim/window_icon.h"
#include "tools/table-sim/window_icon_win32.h"
#include "tools/table-sim/window_tree.h"

namespace yunfan::table_sim {
namespace {

// A thin border of the table window around the game frame, so a capture of
// the wrong window shows.
constexpr int kFrameMargin = 4;
constexpr int kTablePosition = 32;
constexpr COLORREF kMarginColour = RGB(0x20, 0x20, 0x20);
// The frame window's timer that shows the next frame of a varying table.
constexpr UINT_PTR kNextFrameTimer = 1;

using Clock = std::chrono::steady_clock;

// The W functions' UTF-16 from our UTF-8 texts.
std::wstring Widen(std::string_view utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  return {wide.begin(), wide.end()};
}

// Window coordinates must be physical pixels, as the bot's captures are.
void BecomeDpiAware() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto setContext = user32 ? reinterpret_cast<SetContext>(reinterpret_cast<void*>(
                                 GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                           : nullptr;
  if (setContext && setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  SetProcessDPIAware();
}

void PaintFrame(HDC dc, const BgraImage& frame) {
  const BITMAPINFO info =
      platform::win32::DibInfo(frame.width, frame.height, 32, platform::win32::RowOrder::kTopDown);
  StretchDIBits(dc, 0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height,
                frame.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

struct App {
  TableSession* session = nullptr;
  HWND table = nullptr;
  HBRUSH marginBrush = nullptr;
  HBRUSH feltBrush = nullptr;
  bool ready = false;
  bool finished = false;
  Clock::time_point start = Clock::now();
};

App* AppOf(HWND window) { return reinterpret_cast<App*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// The frame's window procedure finds the App through the creation parameter.
void RememberApp(HWND window, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

bool IsMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_CONTEXTMENU;
}

void OnFrameMouse(App& app, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  // After the last round the table is going away; nothing more is played.
  if (app.finished) return;
  const MouseMessage mouse{message, static_cast<uint32_t>(wParam),
                           static_cast<int16_t>(GET_X_LPARAM(lParam)),
                           static_cast<int16_t>(GET_Y_LPARAM(lParam))};
  const TableSession::Reaction reaction = app.session->OnMouse(mouse);
  if (reaction.redraw) InvalidateRect(frame, nullptr, FALSE);
  if (reaction.finished) {
    app.finished = true;
    // Destroyed now rather than through a posted WM_CLOSE, so that messages
    // already queued behind this one are never played.
    DestroyWindow(app.table);
  }
}

// Only the buttons change between frames, so only they are painted again.
void ShowNextFrame(App& app, HWND frame) {
  if (app.finished) return;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - app.start);
  app.session->ShowNextFrame(elapsed);
  for (const PlacedButton& placed : app.session->shown()) {
    const Rect& r = placed.rect;
    const RECT area{r.x, r.y, r.right(), r.bottom()};
    InvalidateRect(frame, &area, FALSE);
  }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) RememberApp(window, lParam);
  App* app = AppOf(window);
  if (!app) return DefWindowProcW(window, message, wParam, lParam);
  if (IsMouseMessage(message)) {
    // Not passed on: DefWindowProc would turn a right button release into a
    // WM_CONTEXTMENU nobody posted.
    OnFrameMouse(*app, window, message, wParam, lParam);
    return 0;
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintFrame(dc, app->session->frame());
      EndPaint(window, &paint);
      if (!app->ready) {
        app->ready = true;
        app->session->LogReady(reinterpret_cast<uintptr_t>(window), GetCurrentProcessId());
      }
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintFrame(reinterpret_cast<HDC>(wParam), app->session->frame());
      return 0;
    case WM_PRINT:
      if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(window)) return 0;
      // The frame has no border, so its client area is all there is to print.
      if (lParam & PRF_CLIENT) PaintFrame(reinterpret_cast<HDC>(wParam), app->session->frame());
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the frame image covers everything
    case WM_TIMER:
      if (wParam != kNextFrameTimer) return DefWindowProcW(window, message, wParam, lParam);
      ShowNextFrame(*app, window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// A window printed with WM_PRINTCLIENT has no WM_ERASEBKGND of its own, so
// the table and the panel paint their class background here: a print of the
// table then looks as it does on screen.
void FillWithClassBrush(HWND window, HDC dc) {
  const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
  if (!brush) return;
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, brush);
}

LRESULT CALLBACK TableProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PRINTCLIENT:
      FillWithClassBrush(window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PRINTCLIENT) {
    FillWithClassBrush(window, reinterpret_cast<HDC>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance, const App& app) {
  const std::wstring tableClass = Widen(kTableClass);
  const std::wstring frameClass = Widen(kGameFrameClass);
  const std::wstring panelClass = Widen(kPanelClass);
  WNDCLASSEXW table{};
  table.cbSize = sizeof table;
  table.lpfnWndProc = TableProc;
  table.hInstance = instance;
  table.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  table.hbrBackground = app.marginBrush;
  table.lpszClassName = tableClass.c_str();
  // No CS_DBLCLKS on the frame: a quick second click stays a second
  // WM_LBUTTONDOWN, as the table's clicks are counted.
  WNDCLASSEXW frame = table;
  frame.lpfnWndProc = FrameProc;
  frame.hbrBackground = nullptr;  // the frame image covers everything
  frame.lpszClassName = frameClass.c_str();
  WNDCLASSEXW panel = table;
  panel.lpfnWndProc = PanelProc;
  panel.hbrBackground = app.feltBrush;
  panel.lpszClassName = panelClass.c_str();
  return RegisterClassExW(&table) && RegisterClassExW(&frame) && RegisterClassExW(&panel);
}

// The frame as shown, stretched by the session's scale.
int FrameWidth(const App& app) { return app.session->frame().width; }
int FrameHeight(const App& app) { return app.session->frame().height; }

HWND CreateTable(App& app, HINSTANCE instance, const std::string& title) {
  constexpr DWORD kStyle =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT bounds{0, 0, FrameWidth(app) + 2 * kFrameMargin, FrameHeight(app) + 2 * kFrameMargin};
  AdjustWindowRectEx(&bounds, kStyle, FALSE, 0);
  return CreateWindowExW(0, Widen(kTableClass).c_str(), Widen(title).c_str(), kStyle,
                         kTablePosition, kTablePosition, bounds.right - bounds.left,
                         bounds.bottom - bounds.top, nullptr, nullptr, instance, &app);
}

HWND CreateChild(App& app, HINSTANCE instance, HWND parent, const char* className,
                 const std::string& title, int offset, DWORD extraStyle) {
  return CreateWindowExW(0, Widen(className).c_str(), Widen(title).c_str(),
                         WS_CHILD | WS_VISIBLE | extraStyle, offset, offset, FrameWidth(app),
                         FrameHeight(app), parent, nullptr, instance, &app);
}

bool CreateWindows(App& app, HINSTANCE instance, const WindowTree& tree, HWND& frame) {
  app.table = CreateTable(app, instance, tree.tableTitle);
  if (!app.table) return false;
  HWND parent = app.table;
  int offset = kFrameMargin;
  if (tree.framePanel) {
    // The panel takes the frame's place, so the frame shows where it always does.
    parent = CreateChild(app, instance, app.table, kPanelClass, kPanelTitle, kFrameMargin,
                         WS_CLIPCHILDREN);
    if (!parent) return false;
    offset = 0;
  }
  frame = CreateChild(app, instance, parent, kGameFrameClass, tree.frameTitle, offset, 0);
  return frame != nullptr;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "table-sim: %s\n", message.c_str());
  return 1;
}

int Run(const Options& options) {
  // The log's lines end in "\n" alone, as on every other system.
  _setmode(_fileno(stdout), _O_BINARY);
  std::string error;
  std::optional<TableSession> session =
      StartLoggedSession(options, AllButtonTemplates(), TableFontPainter(), error);
  if (!session) return Fail(error);

  BecomeDpiAware();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  App app;
  app.session = &*session;
  app.marginBrush = CreateSolidBrush(kMarginColour);
  const std::array<uint8_t, 3>& felt = session->felt();
  app.feltBrush = CreateSolidBrush(RGB(felt[2], felt[1], felt[0]));
  HWND frame = nullptr;
  if (!RegisterClasses(instance, app) ||
      !CreateWindows(app, instance, TableWindowTree(options.mode, options.decoy), frame)) {
    return Fail("cannot create the table window");
  }
  const OwnedIcon bigIcon = MakeWindowIcon(kIconSides[1]),
                  smallIcon = MakeWindowIcon(kIconSides[0]);
  SendMessageW(app.table, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.get()));
  SendMessageW(app.table, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.get()));
  ShowWindow(app.table, SW_SHOWNORMAL);
  UpdateWindow(app.table);
  UpdateWindow(frame);
  // WM_TIMER comes only when no other message waits, so clicks go first.
  if (session->varies() && !SetTimer(frame, kNextFrameTimer,
                                     static_cast<UINT>(kVaryingFrameInterval.count()), nullptr)) {
    return Fail("cannot start the frame timer: SetTimer failed with error " +
                std::to_string(GetLastError()));
  }

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  session->LogExit();
  DeleteObject(app.marginBrush);
  DeleteObject(app.feltBrush);
  return 0;
}

}  // namespace
}  // namespace yunfan::table_sim

int main(int argc, char** argv) {
  using namespace yunfan::table_sim;
  const std::vector<std::string> arguments = yunfan::platform::CommandLineArguments(argc, argv);
  return RunCommandLine(arguments, Run);
}

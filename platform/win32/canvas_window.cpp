/*
 * Shows one window whose content is a picture made by a callback, and passes mouse, keys and timer
 * ticks to other callbacks. Native holds the state; the window procedure reaches it through the
 * window's user data. Invalidate marks the picture stale, and the next WM_PAINT asks for a new
 * one. RunMessageLoop must run on the thread that created the window. WM_CLOSE and the destructor
 * both end in Finish.
 */
#include "platform/canvas_window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "core/failure.h"
#include "platform/win32/handle_casts.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_text.h"

namespace yunfan::platform {
namespace {

constexpr wchar_t kClass[] = L"YunfanCutterWindow";
constexpr UINT_PTR kTimerId = 1;
constexpr int32_t kMaxSide = 8192;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

static_assert(sizeof(kClass) / sizeof(kClass[0]) == sizeof(kCanvasWindowClass));

CanvasKey KeyOf(WPARAM key) {
  switch (key) {
    case VK_LEFT:
      return CanvasKey::kLeft;
    case VK_RIGHT:
      return CanvasKey::kRight;
    case VK_UP:
      return CanvasKey::kUp;
    case VK_DOWN:
      return CanvasKey::kDown;
    case VK_RETURN:
      return CanvasKey::kEnter;
    case VK_SPACE:
      return CanvasKey::kSpace;
    case VK_ESCAPE:
      return CanvasKey::kEscape;
    default:
      return CanvasKey::kNone;
  }
}

// Key codes of letters equal their ASCII capitals: 'S' is 83, and 83 - 65 + 97 gives 115, 's'.
// Shift changes nothing; 0 means no character.
char CharacterOf(WPARAM key) {
  if (key >= 'A' && key <= 'Z') return static_cast<char>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  return 0;
}

}  // namespace

struct CanvasWindow::Native {
  CanvasDescription description;
  HWND window = nullptr;
  BgraImage picture;
  // Starts true so that the first WM_PAINT asks for a picture.
  bool stale = true;
  bool pressed = false;
  bool closed = false;

  // Ends the window once, whoever asks. closed is set first, so a call made again from within the
  // closing callback returns at once. That callback runs while the window still exists.
  void Finish() {
    if (closed) return;
    closed = true;
    const std::function<void()> closing = std::move(description.closing);
    if (closing) closing();
    if (window != nullptr) {
      KillTimer(window, kTimerId);
      DestroyWindow(window);
    }
  }

  // Coordinates are signed: in a captured drag the pointer may lie left of the client area, and a
  // low word of 0xFFFB must be read as -5, not 65531.
  void Give(CanvasInput::Kind kind, LPARAM where) {
    CanvasInput input;
    input.kind = kind;
    input.at = {GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    input.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (description.input) description.input(input);
  }

  // BeginPaint validates the window; without it Windows would go on sending WM_PAINT. An empty
  // picture draws nothing, yet EndPaint still has to follow.
  void Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) return;
    if (stale && description.paint) picture = description.paint();
    stale = false;
    if (!picture.empty()) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(info.bmiHeader);
      info.bmiHeader.biWidth = picture.width;
      info.bmiHeader.biHeight = -picture.height;  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(
          dc, 0, 0, static_cast<DWORD>(picture.width), static_cast<DWORD>(picture.height), 0, 0, 0,
          static_cast<UINT>(picture.height), picture.pixels.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(window, &paint);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAINT:
        Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;  // the picture covers the client area
      case WM_LBUTTONDOWN:
        // Capture keeps moves and the release coming here when the pointer leaves the window.
        SetCapture(window);
        SetFocus(window);
        pressed = true;
        Give(CanvasInput::Kind::kPress, lParam);
        return 0;
      case WM_MOUSEMOVE:
        Give(pressed ? CanvasInput::Kind::kDrag : CanvasInput::Kind::kMove, lParam);
        return 0;
      case WM_LBUTTONUP:
        if (!pressed) return 0;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here before it
        // returns.
        pressed = false;
        ReleaseCapture();
        Give(CanvasInput::Kind::kRelease, lParam);
        return 0;
      case WM_CAPTURECHANGED:
        // When another window takes the capture, the drag ends without a kRelease, and later moves
        // are given as kMove.
        pressed = false;
        return 0;
      case WM_KEYDOWN: {
        CanvasInput input;
        input.kind = CanvasInput::Kind::kKey;
        input.key = KeyOf(wParam);
        input.character = CharacterOf(wParam);
        input.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if ((input.key != CanvasKey::kNone || input.character != 0) && description.input)
          description.input(input);
        return 0;
      }
      case WM_TIMER:
        if (wParam == kTimerId && description.timerTick) {
          const std::function<void()> tick = description.timerTick;
          tick();
        }
        return 0;
      case WM_CLOSE:
        Finish();
        return 0;
      case WM_DESTROY:
        // The null makes Invalidate, Close and SetTitle do nothing, and Procedure hands the
        // messages that still follow to DefWindowProcW.
        window = nullptr;
        closed = true;
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE brings the pointer given to CreateWindowExW. Messages that come before it find
    // no Native and take the default path.
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* native = static_cast<Native*>(create->lpCreateParams);
      native->window = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(native));
    }
    auto* native = reinterpret_cast<Native*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (native == nullptr || native->window != hwnd)
      return DefWindowProcW(hwnd, message, wParam, lParam);
    return native->Handle(message, wParam, lParam);
  }
};

std::unique_ptr<CanvasWindow> CanvasWindow::Create(CanvasDescription description) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = Native::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_CROSS);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    win32::Failed("RegisterClassExW");
    return nullptr;
  }
  // On the heap, as the window keeps this address: moving the unique_ptr into CanvasWindow leaves
  // it valid.
  auto native = std::make_unique<Native>();
  native->description = std::move(description);
  const CanvasDescription& wanted = native->description;
  RECT outer{0, 0, std::clamp(wanted.clientWidth, 1, kMaxSide),
             std::clamp(wanted.clientHeight, 1, kMaxSide)};
  // Adds the frame of kStyle, the style the window is made with, so that the client area gets the
  // wanted size.
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  int left = CW_USEDEFAULT, top = CW_USEDEFAULT;
  if (wanted.outerPosition) {
    left = std::clamp(wanted.outerPosition->x, -kMaxSide, kMaxSide);
    top = std::clamp(wanted.outerPosition->y, -kMaxSide, kMaxSide);
  }
  const std::wstring title = win32::Widen(wanted.title);
  HWND hwnd = CreateWindowExW(0, kClass, title.c_str(), kStyle, left, top, width, height, nullptr,
                              nullptr, instance, native.get());
  if (hwnd == nullptr) {
    win32::Failed("CreateWindowExW");
    return nullptr;
  }
  if (wanted.timerMilliseconds > 0)
    SetTimer(hwnd, kTimerId, static_cast<UINT>(wanted.timerMilliseconds), nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // Sends WM_PAINT at once, so the paint callback runs before the caller has its CanvasWindow.
  UpdateWindow(hwnd);
  return std::unique_ptr<CanvasWindow>(new CanvasWindow(std::move(native)));
}

CanvasWindow::CanvasWindow(std::unique_ptr<Native> native) : native_(std::move(native)) {}

CanvasWindow::~CanvasWindow() { native_->Finish(); }

void CanvasWindow::Invalidate() {
  if (native_->window == nullptr) return;
  native_->stale = true;
  InvalidateRect(native_->window, nullptr, FALSE);
}

void CanvasWindow::RunMessageLoop() {
  MSG message;
  // Destroying the window posts no WM_QUIT here, so closed is tested before GetMessageW can block
  // again. WM_QUIT (0) and an error (-1) also end the loop.
  while (!native_->closed && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void CanvasWindow::Close() {
  // Posted, not sent: a callback that calls Close finishes before the window is destroyed.
  if (native_->window != nullptr) PostMessageW(native_->window, WM_CLOSE, 0, 0);
}

void CanvasWindow::SetTitle(const std::string& title) {
  if (native_->window != nullptr) SetWindowTextW(native_->window, win32::Widen(title).c_str());
}

WindowHandle CanvasWindow::NativeWindow() const { return win32::ToHandle(native_->window); }

}  // namespace yunfan::platform

#include "platform/window_drawing.h"

#include <windows.h>

#include "core/failure.h"
#include "platform/win32/handle_casts.h"
#include "platform/win32/last_error.h"

namespace yunfan::platform {

bool DrawOnWindow(WindowHandle window, const Bgr24Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rows.size() < image.stride() * static_cast<std::size_t>(image.height)) {
    RecordFailure("DrawOnWindow", "the rows do not fill the image");
    return false;
  }
  const HWND hwnd = win32::AsHwnd(window);
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return win32::Failed("GetDC");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const int drawn = SetDIBitsToDevice(
      dc, 0, 0, static_cast<DWORD>(image.width), static_cast<DWORD>(image.height), 0, 0, 0,
      static_cast<UINT>(image.height), image.rows.data(), &info, DIB_RGB_COLORS);
  if (drawn == 0) win32::Failed("SetDIBitsToDevice");
  GdiFlush();
  ReleaseDC(hwnd, dc);
  return drawn != 0;
}

}  // namespace yunfan::platform

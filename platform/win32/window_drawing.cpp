#include "platform/window_drawing.h"

#include <windows.h>

#include "core/failure.h"
#include "platform/win32/dib_header.h"
#include "platform/win32/gdi_objects.h"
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
  const win32::DcLease dc(hwnd);
  if (dc.get() == nullptr) return win32::Failed("GetDC");
  const BITMAPINFO info = win32::DibInfo(image.width, image.height, 24, win32::RowOrder::kBottomUp);
  const int drawn = SetDIBitsToDevice(
      dc.get(), 0, 0, static_cast<DWORD>(image.width), static_cast<DWORD>(image.height), 0, 0, 0,
      static_cast<UINT>(image.height), image.rows.data(), &info, DIB_RGB_COLORS);
  if (drawn == 0) win32::Failed("SetDIBitsToDevice");
  GdiFlush();
  return drawn != 0;
}

}  // namespace yunfan::platform

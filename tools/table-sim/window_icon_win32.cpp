#include "tools/table-sim/window_icon_win32.h"

#include <cstring>
#include <vector>

#include "tools/table-sim/window_icon.h"

namespace yunfan::table_sim {

// DIB memory holds 32-bit pixels with alpha as the same 0xAARRGGBB words the
// icon's pixels are.
OwnedIcon MakeWindowIcon(int32_t side) {
  const std::vector<uint32_t> argb = WindowIconArgb(side);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
  OwnedIcon icon;
  if (colour != nullptr && bits != nullptr && mask != nullptr) {
    std::memcpy(bits, argb.data(), argb.size() * sizeof(uint32_t));
    ICONINFO parts{};
    parts.fIcon = TRUE;
    parts.hbmColor = colour;
    parts.hbmMask = mask;
    icon.reset(CreateIconIndirect(&parts));
  }
  // The icon holds copies of both bitmaps.
  if (colour != nullptr) DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  return icon;
}

}  // namespace yunfan::table_sim

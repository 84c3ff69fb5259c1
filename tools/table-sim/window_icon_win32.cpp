#include "tools/table-sim/window_icon_win32.h"

#include <cstring>
#include <vector>

#include "platform/win32/dib_header.h"
#include "platform/win32/gdi_objects.h"
#include "tools/table-sim/window_icon.h"

namespace yunfan::table_sim {

using platform::win32::DcLease;
using platform::win32::DibInfo;
using platform::win32::OwnedBitmap;
using platform::win32::RowOrder;

// DIB memory holds 32-bit pixels with alpha as the same 0xAARRGGBB words the
// icon's pixels are.
OwnedIcon MakeWindowIcon(int32_t side) {
  const std::vector<uint32_t> argb = WindowIconArgb(side);
  const BITMAPINFO info = DibInfo(side, side, 32, RowOrder::kTopDown);
  void* bits = nullptr;
  // The icon holds copies of both bitmaps.
  const OwnedBitmap colour(
      CreateDIBSection(DcLease().get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const OwnedBitmap mask(CreateBitmap(side, side, 1, 1, nullptr));
  OwnedIcon icon;
  if (colour && bits != nullptr && mask) {
    std::memcpy(bits, argb.data(), argb.size() * sizeof(uint32_t));
    ICONINFO parts{};
    parts.fIcon = TRUE;
    parts.hbmColor = colour.get();
    parts.hbmMask = mask.get();
    icon.reset(CreateIconIndirect(&parts));
  }
  return icon;
}

}  // namespace yunfan::table_sim

#pragma once

#include <cstdint>

namespace yunfan {

// The 14-byte file header that opens a BMP file, field by field.
struct BitmapFileHeader {
  uint16_t type = 0x4D42;  // "BM"
  uint32_t size = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t pixelOffset = 0;
};

// BITMAPINFOHEADER, the 40-byte header of a packed DIB:
// https://learn.microsoft.com/windows/win32/api/wingdi/ns-wingdi-bitmapinfoheader
struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  // positive: rows stored bottom-up
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // BI_RGB
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

inline constexpr uint32_t kFileHeaderSize = 14;
inline constexpr uint32_t kInfoHeaderSize = 40;
// The other bitmap headers a BMP file may carry: BITMAPCOREHEADER, the V2
// and V3 headers (the info header with three and four masks), V4 and V5.
inline constexpr uint32_t kCoreHeaderSize = 12;
inline constexpr uint32_t kV2HeaderSize = 52;
inline constexpr uint32_t kV3HeaderSize = 56;
inline constexpr uint32_t kV4HeaderSize = 108;
inline constexpr uint32_t kV5HeaderSize = 124;

// True for the depths a bitmap object can hold.
constexpr bool IsAcceptedBitsPerPixel(int32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/bgra_image.h"

namespace yunfan {

// Largest width or height the decoder accepts; a header claiming more is
// refused before anything is allocated.
inline constexpr int32_t kMaxBmpDimension = 32768;

// Decodes the complete bytes of a BMP file ("BM" file header followed by a
// BITMAPCOREHEADER, BITMAPINFOHEADER, V4 or V5 header) in memory. Accepts 1,
// 4, 8, 16, 24 and 32 bits; BI_RGB, BI_BITFIELDS, BI_RLE4 and BI_RLE8;
// bottom-up and top-down rows. Colour-table images expand through their table.
// The result keeps the file's blue, green and red bytes; the fourth byte is 0.
// Anything malformed, truncated or oversized gives std::nullopt; the decoder
// never reads outside `file`.
std::optional<BgraImage> DecodeBmp(std::span<const uint8_t> file);

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/bgra_image.h"

namespace yunfan {

// Largest width or height the decoder accepts; a header claiming more is
// refused before anything is allocated.
inline constexpr int32_t kMaxBmpDimension = 32768;

// Decodes the complete bytes of a BMP file ("BM" file header followed by a
// BITMAPCOREHEADER, BITMAPINFOHEADER, V2/V3, V4 or V5 header) in memory.
// Accepts 1, 4, 8, 16, 24 and 32 bits; BI_RGB, BI_BITFIELDS (16 and 32 bits),
// BI_RLE8 and BI_RLE4; bottom-up and top-down rows (run-length images only
// bottom-up). Colour-table images expand through their table, and an index
// past the table's end reads as black; bitfield channels narrower than 8 bits
// are widened by repeating their bits, wider ones keep their top 8 bits.
// Pixels a run-length stream skips stay black; those its runs put past the
// end of a row are dropped. An 8-bit header may announce more than 256
// colours: the first 256 are the table. Deeper images may carry a colour
// table of any size, which is not used.
// The result is top-down and keeps the file's blue, green and red bytes; the
// fourth byte is 0. Anything malformed, truncated or oversized gives
// std::nullopt: besides each side's limit, a picture of more than 2^26 pixels
// is refused, since a run-length file of a few bytes may claim one. The
// decoder never reads outside `file`.
std::optional<BgraImage> DecodeBmp(std::span<const uint8_t> file);

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bitmap/pixel_rows.h"
#include "core/bgra_image.h"

namespace yunfan {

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
// std::nullopt, with the thread's last failure (core/failure.h) naming the
// check that refused it; the size caps are those of core/size_caps.h, since a
// run-length file of a few bytes may claim any size. The decoder never reads
// outside `file`.
std::optional<BgraImage> DecodeBmp(std::span<const uint8_t> file);

// A BMP file's picture at the depth it is stored at: a colour-table picture
// (1, 4 or 8 bits, run-length ones too) keeps its indices and its table, so
// that a run-length file of a few bytes takes no more memory than rows of its
// own depth; every other picture comes as 32 bits (blue, green, red, 0), and
// so does a run-length one whose table is full without a black entry for the
// pixels its stream skips.
struct BmpPicture {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 0;                 // 1, 4, 8 or 32
  std::vector<uint8_t> colourTable;  // 2^bits entries (blue, green, red, 0) below 32 bits
  std::vector<uint8_t> pixels;       // bottom-up rows of DibRowStride(width, bits) bytes

  // Row 0 is the bottom row, as in a packed DIB.
  ConstPixelRows rows() const;
};

// The same decoding as DecodeBmp, each pixel the same colour, without
// widening the indices of a colour-table picture.
std::optional<BmpPicture> DecodeBmpPicture(std::span<const uint8_t> file);

}  // namespace yunfan

#pragma once

#include "bitmap/pixel_rows.h"

namespace yunfan {

// Copies pixels from one set of rows into another of the same width and
// height, converting between 1, 4, 8, 16 (5-5-5), 24 and 32 bits per pixel:
// - into 1, 4 or 8 bits: each colour becomes the index of its nearest entry in
//   the target's colour table (see nearest_colour.h), among the first 2^bits
//   entries at most;
// - into 16 bits: each channel keeps its top 5 bits;
// - into 24 or 32 bits: the colour exactly; the fourth byte of 32 bits is 0;
// - from a colour-table image: each pixel's table colour (an index past the
//   end of the table reads as black).
// 16-bit pixels are little-endian words with red in bits 14-10, green in 9-5
// and blue in 4-0; bit 15 is ignored when read and written as 0, and a 5-bit
// channel v reads as (v << 3) | (v >> 2). 1- and 4-bit pixels are packed from
// the most significant bit of each byte down.
// Padding bytes of the target rows, and the spare low bits of a last, partly
// used byte, are left as they are. Source and target must not share memory.
// Returns false, and writes nothing, when the sizes differ or are not
// positive, a depth is not one of the six, rows are missing or closer together
// than their length, or a target that needs a colour table has no whole entry
// in it.
bool ConvertPixels(const ConstPixelRows& source, const PixelRows& target);

}  // namespace yunfan

#pragma once

#include "bitmap/pixel_rows.h"

namespace yunfan {

// Copies pixels from one set of rows into another of the same width and
// height, converting between 1, 4, 8, 16 (5-5-5), 24 and 32 bits per pixel:
// - into 1, 4 or 8 bits: each colour becomes the index of its nearest entry in
//   the target's colour table (see nearest_colour.h);
// - into 16 bits: each channel keeps its top 5 bits;
// - into 24 or 32 bits: the colour exactly; the fourth byte of 32 bits is 0;
// - from a colour-table image: each pixel's table colour (an index past the
//   end of the table reads as black).
// Padding bytes of the target rows are left as they are. Returns false, and
// writes nothing, when the sizes differ or a depth is not one of the six.
bool ConvertPixels(const ConstPixelRows& source, const PixelRows& target);

}  // namespace yunfan

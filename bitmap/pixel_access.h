#pragma once

#include <cstdint>

#include "bitmap/pixel_rows.h"
#include "core/colour.h"

namespace yunfan {

// Single pixels of packed rows, as the colours callers give and get.
// `row` counts stored rows, column from the left; callers check the bounds.

// The pixel's colour; at 1, 4 and 8 bits the colour of its table entry
// (black for an index past the end of the table).
ColourRef ReadColourAt(const ConstPixelRows& rows, int32_t column, int32_t row);

// Stores the colour in the rows' format, by the same rule as ConvertPixels.
void WriteColourAt(const PixelRows& rows, int32_t column, int32_t row, ColourRef colour);

// Copies the stored value (colour or index) of one pixel between two sets of
// rows of the same depth, without converting it.
void CopyRawPixel(const ConstPixelRows& from, int32_t fromColumn, int32_t fromRow,
                  const PixelRows& to, int32_t toColumn, int32_t toRow);

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <span>

#include "bitmap/pixel_rows.h"
#include "core/bgra_image.h"
#include "vision/pixel_image.h"

namespace yunfan {

// Fills an 8-bit image from 32-bit pixels by the conversion every 8-bit
// bitmap object makes (the default 256-colour table, rows stored bottom row
// first and padded with zeros to 4 bytes), so both give the same bytes. No OS
// surface takes part, and `image` keeps its storage when the size stays the
// same: a search that captures the same region again allocates nothing.
// False, with `image` left unspecified, for an empty or malformed source.
bool FillPixelImage(const BgraView& source, PixelImage& image);

// Fills `image` as FillPixelImage does, converting only the rows in which
// `source` differs from `last`, the pixels `image` was filled from the time
// before; `last` then holds `source`'s pixels. A window that changes little
// between passes costs a comparison of its rows instead of their conversion.
// An empty `last`, or one of another size, has every row converted. Whoever
// fills `image` by other means empties `last`.
bool RefillPixelImage(const BgraView& source, BgraImage& last, PixelImage& image);

// The same from rows of any depth the conversions take, bottom row first.
bool FillPixelImageFromRows(const ConstPixelRows& source, PixelImage& image);

// Fills an 8-bit image from the complete bytes of a BMP file, giving the
// bytes a bitmap object loading the file and going to 8 bits would hold.
// False, with `image` left unspecified, when the file does not decode.
bool FillPixelImageFromBmp(std::span<const uint8_t> bmpFile, PixelImage& image);

}  // namespace yunfan

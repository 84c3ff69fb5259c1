#pragma once

#include <cstdint>
#include <span>

#include "core/colour.h"

namespace yunfan {

// The one nearest-colour rule of the system: the entry of a colour table with
// the smallest squared Euclidean distance in RGB to the colour; on a tie the
// lowest index. Every conversion to a colour table goes through here, so a
// template and a capture of the same picture give the same bytes.

// Index in Palette256() of the nearest entry. Exact for all 2^24 colours and
// cheap per call: built once, lazily and thread-safely, in about a millisecond.
uint8_t NearestPalette256Index(uint8_t blue, uint8_t green, uint8_t red);

// The value a colour's pixels have in every 8-bit image.
inline uint8_t NearestPalette256Index(ColourRef colour) {
  return NearestPalette256Index(colour.blue(), colour.green(), colour.red());
}

// NearestPalette256Index for a run of 32-bit pixels (blue, green, red, unused
// byte), one index per pixel, for as many pixels as both spans hold. Screen
// content repeats colours, and this skips the work for repeats, so a row
// costs far less than one call per pixel.
void NearestPalette256Indices(std::span<const uint8_t> bgraPixels, std::span<uint8_t> indices);

// How a row's pixels lie: 3 or 4 bytes each, blue or red first (any fourth
// byte unused).
struct PixelLayout {
  int bytesPerPixel = 4;
  bool redFirst = false;
};

// NearestPalette256Indices for pixels of any layout, read where they lie:
// the same index as the BGRA form of each pixel gets, without making that
// form. Reads no byte past the last whole pixel of `pixels`.
void NearestPalette256Indices(std::span<const uint8_t> pixels, PixelLayout layout,
                              std::span<uint8_t> indices);

// The same rule over any table of 4-byte entries (blue, green, red, 0) by a
// plain scan; for the small 2- and 16-entry tables and as the reference. Only
// the first 256 entries count; an empty table gives 0.
uint8_t NearestIndexByScan(std::span<const uint8_t> colourTable, uint8_t blue, uint8_t green,
                           uint8_t red);

// True when the table begins with the 256 entries of Palette256().
bool IsPalette256(std::span<const uint8_t> colourTable);

// The entries of `colourTable` an image of `bits` per pixel can name: the
// first 2^bits whole entries.
std::span<const uint8_t> UsableEntries(std::span<const uint8_t> colourTable, uint16_t bits);

// The rule for one pixel of an image of `bits` per pixel (1, 4 or 8) with
// that colour table: the fast path for the default 256-entry table, else a
// scan of the usable entries. Converting a single pixel and a whole image
// give the same index.
uint8_t NearestIndexForDepth(std::span<const uint8_t> colourTable, uint16_t bits, uint8_t blue,
                             uint8_t green, uint8_t red);

}  // namespace yunfan

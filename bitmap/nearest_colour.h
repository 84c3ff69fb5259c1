#pragma once

#include <cstdint>
#include <span>

namespace yunfan {

// The one nearest-colour rule of the system: the entry of a colour table with
// the smallest squared Euclidean distance in RGB to the colour; on a tie the
// lowest index. Every conversion to a colour table goes through here, so a
// template and a capture of the same picture give the same bytes.

// Index in Palette256() of the nearest entry. Exact for all 2^24 colours and
// cheap per call: built once, lazily and thread-safely, in a few milliseconds.
uint8_t NearestPalette256Index(uint8_t blue, uint8_t green, uint8_t red);

// The same rule over any table of 4-byte entries (blue, green, red, 0) by a
// plain scan; for the small 2- and 16-entry tables and as the reference.
uint8_t NearestIndexByScan(std::span<const uint8_t> colourTable, uint8_t blue, uint8_t green,
                           uint8_t red);

}  // namespace yunfan

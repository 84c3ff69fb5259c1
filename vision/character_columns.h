#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"

namespace yunfan {

// Where the exact search found one candidate character of a reader: the
// character's text and its anchors, in the order found.
struct CharacterHits {
  std::string character;
  std::vector<Point> hits;
};

// The text a character reader reads off an image `width` pixels wide: each
// column holds the character last found with its anchor there (a character
// tried later wins its column over one tried earlier; of two hits of one
// character in a column, the later one, which the bottom-up search finds on
// the upper line), and the text is the held characters from the left column
// to the right. Lines are thus merged by column, and nothing marks the gaps
// between characters. Hits outside the columns are ignored.
std::string ReadColumns(int32_t width, std::span<const CharacterHits> tried);

// The number a digit reading stands for: its leading decimal digits as a
// number, the largest 32-bit number when they exceed it; -1 for the empty
// reading (nothing read), 0 for a reading that starts with anything else.
int32_t NumberFromReading(std::string_view reading);

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/geometry.h"
#include "vision/byte_rows.h"
#include "vision/colour_pattern.h"

namespace yunfan {

// Where a colour pattern comes nearest to being found: among the anchor
// positions at which the anchor and every point lie inside the image, the
// one with the most points within `tolerance` of their own values; among
// equals the search's order decides (lowest first, then leftmost). Whether
// the anchor's pixel is within tolerance there is told apart, since a
// search tries no other place.
struct PatternPlaceScore {
  Point anchor;
  bool anchorAgrees = false;
  uint8_t anchorPixel = 0;  // the image's value under the anchor
  int64_t agreeing = 0;     // of the pattern's points
};

// None for an empty pattern, a negative tolerance, a pattern that fits
// nowhere in the image, or a view that is not sane.
std::optional<PatternPlaceScore> BestColourPatternPlace(const ByteRows& image,
                                                        std::span<const PatternPoint> pattern,
                                                        int32_t anchorValue, int32_t tolerance);

}  // namespace yunfan

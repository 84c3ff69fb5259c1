#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/geometry.h"
#include "vision/byte_rows.h"
#include "vision/colour_pattern.h"
#include "vision/required_points.h"

namespace yunfan {

// Colour pattern searches in an 8-bit image (see byte_rows.h); an image
// view that holds no pixel or is not sane finds nothing.
//
// A candidate is every pixel (x, y), y counted from the top, tried from the
// bottom row up, each row from the left. It matches when its value is within
// `tolerance` of `anchorValue` and, of the pattern's points examined in list
// order, the required count lie within `tolerance` of their own values (the
// point (dx, dy) being the pixel (x + dx, y - dy)). A percentage p of n
// points requires n * p / 100 of them (p = 0 meaning 100), counted as points
// are examined, so a candidate is accepted as soon as the count is reached;
// a required count of 0 still asks for one point. A point reached outside
// the image fails the candidate, as does a list ending before its count. An
// empty pattern never matches; a negative tolerance matches nothing. A match
// is reported at its anchor pixel; overlapping matches are all reported.
//
// The searches dispatch no window messages: callers that must stay
// responsive run them off the window's thread.

// The first match.
std::optional<Point> SearchColourPattern(const ByteRows& image,
                                         std::span<const PatternPoint> pattern, int32_t anchorValue,
                                         int32_t tolerance, int32_t percent);

// Every match. `matches` is replaced; returns its size.
int32_t SearchAllColourPatterns(const ByteRows& image, std::span<const PatternPoint> pattern,
                                int32_t anchorValue, int32_t tolerance, int32_t percent,
                                std::vector<Point>& matches);

// Plain versions of the two searches that try every candidate and point one
// by one, for tests.
std::optional<Point> SearchColourPatternReference(const ByteRows& image,
                                                  std::span<const PatternPoint> pattern,
                                                  int32_t anchorValue, int32_t tolerance,
                                                  int32_t percent);
int32_t SearchAllColourPatternsReference(const ByteRows& image,
                                         std::span<const PatternPoint> pattern, int32_t anchorValue,
                                         int32_t tolerance, int32_t percent,
                                         std::vector<Point>& matches);

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vision/colour_pattern.h"
#include "vision/match_point.h"
#include "vision/required_points.h"

namespace yunfan {

// Colour pattern searches in the pixel bytes of an 8-bit image: one byte per
// pixel, the bottom row stored first, each row padded to a multiple of 4
// bytes. The caller states the width and height; bytes that fall short of
// height padded rows find nothing and are never read past their end, and so
// does a width or height of 0 or less.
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

// The first match; (-1, -1) when there is none.
MatchPoint SearchColourPattern(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                               std::span<const PatternPoint> pattern, int32_t anchorValue,
                               int32_t tolerance, int32_t percent);

// Every match. `matches` is replaced; returns its size.
int32_t SearchAllColourPatterns(std::vector<MatchPoint>& matches, std::span<const uint8_t> pixels,
                                int32_t width, int32_t height,
                                std::span<const PatternPoint> pattern, int32_t anchorValue,
                                int32_t tolerance, int32_t percent);

// Plain versions of the two searches that try every candidate and point one
// by one, for tests.
MatchPoint SearchColourPatternReference(std::span<const uint8_t> pixels, int32_t width,
                                        int32_t height, std::span<const PatternPoint> pattern,
                                        int32_t anchorValue, int32_t tolerance, int32_t percent);
int32_t SearchAllColourPatternsReference(std::vector<MatchPoint>& matches,
                                         std::span<const uint8_t> pixels, int32_t width,
                                         int32_t height, std::span<const PatternPoint> pattern,
                                         int32_t anchorValue, int32_t tolerance, int32_t percent);

}  // namespace yunfan

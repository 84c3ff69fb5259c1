#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/geometry.h"
#include "vision/byte_rows.h"
#include "vision/text_pattern.h"

namespace yunfan {

// Text pattern searches in an 8-bit image (see byte_rows.h); an image view
// that holds no pixel or is not sane finds nothing.
//
// A candidate is every pixel (x, y), y counted from the top, tried from the
// bottom row up, each row from the left. It matches when
// - its value a is within the anchor tolerance of `target`;
// - of the foreground points, examined in list order, the required count lie
//   within the point tolerance of a (the point at offset (dx, dy) being the
//   pixel (x + dx, y - dy));
// - of the background points, examined in list order, the required count
//   differ from a by any amount, whatever the tolerance.
// A percentage p of a list of n points requires n * p / 100 of them (p = 0
// meaning 100), counted as points are examined, so a candidate is accepted
// as soon as the count is reached; a required count of 0 still asks for one
// point. A point reached outside the image fails the candidate, as does a
// list ending before its count. An empty foreground never matches. A match
// is reported at its anchor pixel; overlapping matches are all reported.
//
// The searches run in milliseconds over a full screen and dispatch no
// window messages: callers that must stay responsive run them off the
// window's thread.

// The first match, anchor and points within `tolerance`, `percent` of each
// list required. An empty background accepts.
std::optional<Point> SearchTextPattern(const ByteRows& image, const TextPatternView& pattern,
                                       uint8_t target, int32_t tolerance, int32_t percent);

// Every match, as SearchTextPattern but with `backgroundPercent` of the
// background required. `matches` is replaced; returns its size.
int32_t SearchAllTextPatterns(const ByteRows& image, const TextPatternView& pattern, uint8_t target,
                              int32_t tolerance, int32_t percent, int32_t backgroundPercent,
                              std::vector<Point>& matches);

// Every match with the anchor equal to `target`, every foreground point
// equal to it and every background point different. An empty background
// never matches here: every candidate is judged on background points too.
// `matches` is replaced; returns its size.
int32_t SearchTextPatternExact(const ByteRows& image, const TextPatternView& pattern,
                               uint8_t target, std::vector<Point>& matches);

// Plain versions of the three searches that try every candidate and point
// one by one, for tests.
std::optional<Point> SearchTextPatternReference(const ByteRows& image,
                                                const TextPatternView& pattern, uint8_t target,
                                                int32_t tolerance, int32_t percent);
int32_t SearchAllTextPatternsReference(const ByteRows& image, const TextPatternView& pattern,
                                       uint8_t target, int32_t tolerance, int32_t percent,
                                       int32_t backgroundPercent, std::vector<Point>& matches);
int32_t SearchTextPatternExactReference(const ByteRows& image, const TextPatternView& pattern,
                                        uint8_t target, std::vector<Point>& matches);

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vision/byte_rows.h"
#include "vision/match_point.h"
#include "vision/text_pattern.h"

namespace yunfan {

// Text pattern searches in the pixel bytes of an 8-bit image: one byte per
// pixel, the bottom row stored first, each row padded to a multiple of 4
// bytes. The caller states the width and height; bytes that fall short of
// height padded rows find nothing and are never read past their end, and so
// does a width or height of 0 or less.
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

// The stored rows of the pixel bytes, or none when there are too few bytes
// for the stated size (or no pixel at all).
std::optional<ByteRows> PixelBytesRows(std::span<const uint8_t> pixels, int32_t width,
                                       int32_t height);

// The first match, anchor and points within `tolerance`, `percent` of each
// list required; (-1, -1) when there is none. An empty background accepts.
MatchPoint SearchTextPattern(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                             const TextPatternView& pattern, uint8_t target, int32_t tolerance,
                             int32_t percent);

// Every match, as SearchTextPattern but with `backgroundPercent` of the
// background required. `matches` is replaced; returns its size.
int32_t SearchAllTextPatterns(std::vector<MatchPoint>& matches, std::span<const uint8_t> pixels,
                              int32_t width, int32_t height, const TextPatternView& pattern,
                              uint8_t target, int32_t tolerance, int32_t percent,
                              int32_t backgroundPercent);

// Every match with the anchor equal to `target`, every foreground point
// equal to it and every background point different. An empty background
// never matches here: every candidate is judged on background points too.
// `matches` is replaced; returns its size.
int32_t SearchTextPatternExact(std::vector<MatchPoint>& matches, std::span<const uint8_t> pixels,
                               int32_t width, int32_t height, const TextPatternView& pattern,
                               uint8_t target);

// Plain versions of the three searches that try every candidate and point
// one by one, for tests.
MatchPoint SearchTextPatternReference(std::span<const uint8_t> pixels, int32_t width,
                                      int32_t height, const TextPatternView& pattern,
                                      uint8_t target, int32_t tolerance, int32_t percent);
int32_t SearchAllTextPatternsReference(std::vector<MatchPoint>& matches,
                                       std::span<const uint8_t> pixels, int32_t width,
                                       int32_t height, const TextPatternView& pattern,
                                       uint8_t target, int32_t tolerance, int32_t percent,
                                       int32_t backgroundPercent);
int32_t SearchTextPatternExactReference(std::vector<MatchPoint>& matches,
                                        std::span<const uint8_t> pixels, int32_t width,
                                        int32_t height, const TextPatternView& pattern,
                                        uint8_t target);

}  // namespace yunfan

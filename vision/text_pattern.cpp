#include "vision/text_pattern.h"

namespace yunfan {
namespace {

bool CoversItsCells(const TextGrid& grid) {
  if (grid.empty()) return false;
  const uint64_t cells = static_cast<uint64_t>(grid.width) * static_cast<uint64_t>(grid.height);
  return grid.lit.size() >= cells;
}

PatternOffset OffsetFrom(const Point& anchor, int32_t x, int32_t y) {
  return {x - anchor.x, anchor.y - y};
}

// The first lit pixel of row y, or the width when there is none.
int32_t FirstLitColumn(const TextGrid& grid, int32_t y) {
  int32_t x = 0;
  while (x < grid.width && !grid.at(x, y)) ++x;
  return x;
}

}  // namespace

TextPattern BuildTextPattern(const TextGrid& grid) {
  TextPattern pattern;
  if (!CoversItsCells(grid)) return pattern;

  // Offsets are measured from here until an anchor is found.
  Point anchor{-1, 0};
  for (int32_t y = grid.height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < grid.width; ++x) {
      const bool lit = grid.at(x, y);
      if (!pattern.anchor) {
        if (lit) {
          anchor = {x, y};
          pattern.anchor = anchor;
        }
        continue;
      }
      (lit ? pattern.foreground : pattern.background).push_back(OffsetFrom(anchor, x, y));
    }
  }

  // The free pixels before the anchor come last: a search reaches them only
  // after the pixels around and above the text.
  for (int32_t y = grid.height - 1; y >= 0; --y) {
    const int32_t firstLit = FirstLitColumn(grid, y);
    for (int32_t x = 0; x < firstLit; ++x) pattern.background.push_back(OffsetFrom(anchor, x, y));
    if (pattern.anchor && y == anchor.y) break;
  }
  return pattern;
}

}  // namespace yunfan

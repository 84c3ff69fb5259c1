#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/geometry.h"
#include "core/text_grid.h"

namespace yunfan {

// One point of a text pattern, measured from the anchor pixel: dx to the
// right, dy upwards (a point above the anchor has dy > 0).
struct PatternOffset {
  int32_t dx = 0;
  int32_t dy = 0;
  friend bool operator==(const PatternOffset&, const PatternOffset&) = default;
};

// A rendered text as the searches use it: the pixels its glyphs cover
// (foreground) and those they leave free (background), each measured from
// the anchor, the leftmost lit pixel of the lowest lit row. The order of
// both lists is the order in which a search examines them, and so decides
// which points a percentage counts. Plain data: it can be cached and copied.
struct TextPattern {
  // The anchor in the cell, x from the left column and y from the top row;
  // none when no pixel of the cell is lit.
  std::optional<Point> anchor;
  std::vector<PatternOffset> foreground;
  std::vector<PatternOffset> background;

  std::size_t foregroundCount() const { return foreground.size(); }
  std::size_t backgroundCount() const { return background.size(); }
};

// The pattern of a rendered cell. The cell is scanned from its bottom row up,
// each row from the left: the first lit pixel is the anchor, every later
// pixel joins `foreground` when lit and `background` when not; then the
// unlit pixels before the anchor follow in `background`, row by row from the
// bottom, each row from the left up to its first lit pixel, ending at the
// anchor's row. A cell with no lit pixel gives no anchor, an empty
// foreground and every pixel in the background, measured from (-1, 0) as if
// the anchor lay just left of the top-left pixel; a grid whose lit cells do
// not cover width x height gives an empty pattern.
TextPattern BuildTextPattern(const TextGrid& grid);

// The two lists a search reads, borrowed from a TextPattern or from lists
// made by other means.
struct TextPatternView {
  std::span<const PatternOffset> foreground;
  std::span<const PatternOffset> background;

  TextPatternView() = default;
  TextPatternView(std::span<const PatternOffset> fg, std::span<const PatternOffset> bg)
      : foreground(fg), background(bg) {}
  TextPatternView(const TextPattern& pattern)  // NOLINT(google-explicit-constructor)
      : foreground(pattern.foreground), background(pattern.background) {}
};

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <optional>

#include "core/geometry.h"
#include "core/saturate.h"

namespace yunfan {

// A found place: x then y. (-1, -1) means not found and is also every
// failure result; callers test found on x alone.
struct MatchPoint {
  int32_t x = -1;
  int32_t y = -1;

  bool found() const { return x != -1; }
  friend bool operator==(const MatchPoint&, const MatchPoint&) = default;
};

// A search's result in the form the recognition object returns it.
inline MatchPoint ToMatchPoint(const std::optional<Point>& found) {
  return found ? MatchPoint{found->x, found->y} : MatchPoint{};
}

// The same for a place found in the rectangle of a window whose corner is
// (left, top): in the window's coordinates, held within 32 bits.
inline MatchPoint ToMatchPoint(const std::optional<Point>& found, int32_t left, int32_t top) {
  if (!found) return {};
  return {SaturateToInt32(int64_t{found->x} + left), SaturateToInt32(int64_t{found->y} + top)};
}

}  // namespace yunfan

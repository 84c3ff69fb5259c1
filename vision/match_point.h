#pragma once

#include <cstdint>

namespace yunfan {

// A found place: x then y. (-1, -1) means not found and is also every
// failure result; callers test found on x alone.
struct MatchPoint {
  int32_t x = -1;
  int32_t y = -1;

  bool found() const { return x != -1; }
  friend bool operator==(const MatchPoint&, const MatchPoint&) = default;
};

}  // namespace yunfan

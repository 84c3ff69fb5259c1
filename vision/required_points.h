#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace yunfan {

// How many of n points a percentage requires: n * percent / 100, the
// fraction dropped, 100 percent when given as 0, none for a negative one.
inline int64_t RequiredPointCount(std::size_t n, int32_t percent) {
  const int64_t p = percent == 0 ? 100 : percent;
  const auto count = static_cast<int64_t>(n);
  if (p <= 0) return 0;
  // Split so that no product overflows for any list that fits in memory.
  return count * (p / 100) + count * (p % 100) / 100;
}

// How many agreeing points a candidate must reach: the count is checked
// after each agreeing point, so even a required count of 0 needs one.
inline int64_t NeededPointCount(std::size_t n, int32_t percent) {
  return std::max<int64_t>(RequiredPointCount(n, percent), 1);
}

}  // namespace yunfan

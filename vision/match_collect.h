#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/geometry.h"

namespace yunfan {

// A search's Run(onMatch) calls onMatch(point) for each match in order until
// it returns true; these take the first match or every one.

template <typename Search>
std::optional<Point> FirstMatch(const Search& search) {
  std::optional<Point> first;
  search.Run([&](const Point& point) {
    first = point;
    return true;
  });
  return first;
}

// Appends every match; the count saturates at the largest 32-bit value.
template <typename Search>
int32_t AllMatches(const Search& search, std::vector<Point>& matches) {
  search.Run([&](const Point& point) {
    matches.push_back(point);
    return false;
  });
  return static_cast<int32_t>(
      std::min<std::size_t>(matches.size(), std::numeric_limits<int32_t>::max()));
}

}  // namespace yunfan

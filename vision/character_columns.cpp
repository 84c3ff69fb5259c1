#include "vision/character_columns.h"

#include <algorithm>
#include <limits>

namespace yunfan {
namespace {

// One claim of a column: the order in which it was made and by whom.
struct Claim {
  int32_t column = 0;
  std::size_t order = 0;
  std::size_t character = 0;
};

}  // namespace

std::string ReadColumns(int32_t width, std::span<const CharacterHits> tried) {
  // The claims are sorted rather than written into one slot a column, so
  // that a huge width costs nothing.
  std::vector<Claim> claims;
  for (std::size_t c = 0; c < tried.size(); ++c)
    for (const Point& hit : tried[c].hits)
      if (hit.x >= 0 && hit.x < width) claims.push_back({hit.x, claims.size(), c});
  std::ranges::sort(claims, [](const Claim& a, const Claim& b) {
    return a.column != b.column ? a.column < b.column : a.order < b.order;
  });

  std::string text;
  for (std::size_t i = 0; i < claims.size(); ++i) {
    const bool lastOfColumn = i + 1 == claims.size() || claims[i + 1].column != claims[i].column;
    if (lastOfColumn) text += tried[claims[i].character].character;
  }
  return text;
}

int32_t NumberFromReading(std::string_view reading) {
  if (reading.empty()) return -1;
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (const char c : reading) {
    if (c < '0' || c > '9') break;
    value = std::min(value * 10 + (c - '0'), kLargest);
  }
  return static_cast<int32_t>(value);
}

}  // namespace yunfan

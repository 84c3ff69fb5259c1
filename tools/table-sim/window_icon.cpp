#include "tools/table-sim/window_icon.h"

namespace yunfan::table_sim {
namespace {

constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kFelt = 0xFF1E7A3C;
constexpr uint32_t kShadow = 0x80000000;  // half-transparent black
constexpr uint32_t kCard = 0xFFFFFFFF;
constexpr uint32_t kMark = 0xFFD02020;

}  // namespace

std::vector<uint32_t> WindowIconArgb(int32_t side) {
  std::vector<uint32_t> pixels;
  if (side <= 0) return pixels;
  pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  // Worked in 1/32 of the side, so every size shows the same picture.
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const int64_t u = (int64_t{x} * 2 + 1) * 32 / (2 * side);
      const int64_t v = (int64_t{y} * 2 + 1) * 32 / (2 * side);
      const int64_t du = 2 * u - 31, dv = 2 * v - 31;
      const bool inDisc = du * du + dv * dv <= 30 * 30;
      const bool onCard = u >= 10 && u <= 20 && v >= 7 && v <= 23;
      const bool onShadow = u >= 12 && u <= 22 && v >= 9 && v <= 25;
      const bool onMark = u >= 13 && u <= 17 && v >= 12 && v <= 18;
      uint32_t pixel = inDisc ? kFelt : kTransparent;
      if (onShadow && !onCard) pixel = kShadow;
      if (onCard) pixel = onMark ? kMark : kCard;
      pixels.push_back(pixel);
    }
  }
  return pixels;
}

}  // namespace yunfan::table_sim

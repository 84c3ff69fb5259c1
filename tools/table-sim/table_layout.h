#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "bot/button_templates.h"

namespace yunfan::table_sim {

// The game frame's client area, where the whole table is drawn.
inline constexpr int kFrameWidth = 800;
inline constexpr int kFrameHeight = 600;

// Background kept free between a picture and the frame's edge, and between
// two pictures, so that a search never sees two pictures touching.
inline constexpr int kEdgeMargin = 8;
inline constexpr int kPictureGap = 12;

// The table's buttons: one for each of the bot's pictures.
using Button = ButtonPicture;
inline constexpr std::size_t kButtonCount = kButtonPictureCount;

// The picture name of a button, e.g. "HintTemplate".
std::string_view ButtonName(Button button);
std::optional<Button> ButtonFromName(std::string_view name);

struct Size {
  int width = 0;
  int height = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < right() && py < bottom();
  }
  // True when the two rectangles overlap or come closer than `gap` pixels.
  bool closeTo(const Rect& other, int gap) const {
    return x < other.right() + gap && other.x < right() + gap && y < other.bottom() + gap &&
           other.y < bottom() + gap;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A corner of the frame that no picture or decoration ever covers, so that a
// test can read the table's felt colour there whatever the phase or seed.
// Pictures keep kEdgeMargin from it, as from the frame's edges.
inline constexpr Rect kFeltCorner{kFrameWidth - 24, kFrameHeight - 24, 24, 24};

// The five seats, each a name plate: ours at the bottom, the others round the
// table.
inline constexpr std::array<Rect, 5> kSeats{{
    {352, 556, 96, 30},
    {24, 250, 96, 30},
    {200, 20, 96, 30},
    {504, 20, 96, 30},
    {680, 250, 96, 30},
}};

// Places pictures of the given sizes, in order, as centred rows in the lower
// middle of the frame, above the felt corner. Every rectangle keeps
// kEdgeMargin from the edges and the felt corner and kPictureGap from the
// others. std::nullopt when they cannot all fit.
std::optional<std::vector<Rect>> FixedLayout(std::span<const Size> sizes);

// Places the pictures at positions drawn from `key`: the same key always gives
// the same rectangles, with the same margins as FixedLayout. Falls back to
// FixedLayout when random positions keep colliding.
std::optional<std::vector<Rect>> SeededLayout(std::span<const Size> sizes, uint64_t key);

// A small deterministic generator (splitmix64), so that a seed gives the same
// table on every compiler and standard library.
class SeedSequence {
 public:
  explicit SeedSequence(uint64_t state) : state_(state) {}
  uint64_t next();
  // Uniform in [0, bound); 0 when bound is 0.
  uint64_t below(uint64_t bound);

 private:
  uint64_t state_;
};

// Combines a seed with further values into one well-mixed key.
uint64_t MixKey(uint64_t seed, uint64_t a, uint64_t b = 0);

}  // namespace yunfan::table_sim

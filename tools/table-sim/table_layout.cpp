#include "tools/table-sim/table_layout.h"

#include <algorithm>

namespace yunfan::table_sim {
namespace {

// Buttons of one phase sit side by side like a real table's action bar, a
// little apart, centred around this height.
constexpr int kFixedRowGap = 24;
constexpr int kFixedCentreY = 400;

// Tries per picture before a seeded layout gives up on random positions.
constexpr int kPlacementAttempts = 2000;

constexpr int kUsableWidth = kFrameWidth - 2 * kEdgeMargin;
constexpr int kUsableHeight = kFrameHeight - 2 * kEdgeMargin;

bool FitsInFrame(const Size& size) {
  return size.width > 0 && size.height > 0 && size.width <= kUsableWidth &&
         size.height <= kUsableHeight;
}

struct Row {
  std::size_t first = 0;
  std::size_t count = 0;
  int width = 0;
  int height = 0;
};

// Breaks the pictures into rows no wider than the usable width.
std::vector<Row> BreakIntoRows(std::span<const Size> sizes) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int width = sizes[i].width;
    if (rows.empty() || rows.back().width + kFixedRowGap + width > kUsableWidth) {
      rows.push_back(Row{i, 0, -kFixedRowGap, 0});
    }
    Row& row = rows.back();
    ++row.count;
    row.width += kFixedRowGap + width;
    row.height = std::max(row.height, sizes[i].height);
  }
  return rows;
}

// Fixed rows stay wholly above the felt corner, whatever their width, so a
// wide row never needs to be checked against it.
constexpr int kFixedLowestBottom = kFeltCorner.y - kEdgeMargin;

bool CollidesWithAny(const Rect& candidate, std::span<const Rect> placed) {
  return candidate.closeTo(kFeltCorner, kEdgeMargin) ||
         std::any_of(placed.begin(), placed.end(),
                     [&](const Rect& other) { return candidate.closeTo(other, kPictureGap); });
}

}  // namespace

std::string_view ButtonName(Button button) {
  return AllButtonTemplates()[static_cast<std::size_t>(button)].name;
}

std::optional<Button> ButtonFromName(std::string_view name) {
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    if (AllButtonTemplates()[i].name == name) return static_cast<Button>(i);
  }
  return std::nullopt;
}

std::optional<std::vector<Rect>> FixedLayout(std::span<const Size> sizes) {
  if (!std::all_of(sizes.begin(), sizes.end(), FitsInFrame)) return std::nullopt;
  const std::vector<Row> rows = BreakIntoRows(sizes);
  int totalHeight = -kFixedRowGap;
  for (const Row& row : rows) totalHeight += kFixedRowGap + row.height;
  if (totalHeight > kFixedLowestBottom - kEdgeMargin) return std::nullopt;

  const int top =
      std::clamp(kFixedCentreY - totalHeight / 2, kEdgeMargin, kFixedLowestBottom - totalHeight);
  std::vector<Rect> rects(sizes.size());
  int y = top;
  for (const Row& row : rows) {
    int x = (kFrameWidth - row.width) / 2;
    for (std::size_t i = row.first; i < row.first + row.count; ++i) {
      // Pictures of different heights share the row's centre line.
      rects[i] = Rect{x, y + (row.height - sizes[i].height) / 2, sizes[i].width, sizes[i].height};
      x += sizes[i].width + kFixedRowGap;
    }
    y += row.height + kFixedRowGap;
  }
  return rects;
}

std::optional<std::vector<Rect>> SeededLayout(std::span<const Size> sizes, uint64_t key) {
  if (!std::all_of(sizes.begin(), sizes.end(), FitsInFrame)) return std::nullopt;
  SeedSequence random(key);
  std::vector<Rect> placed;
  for (const Size& size : sizes) {
    bool done = false;
    for (int attempt = 0; attempt < kPlacementAttempts && !done; ++attempt) {
      const auto xRange = static_cast<uint64_t>(kUsableWidth - size.width + 1);
      const auto yRange = static_cast<uint64_t>(kUsableHeight - size.height + 1);
      const Rect candidate{kEdgeMargin + static_cast<int>(random.below(xRange)),
                           kEdgeMargin + static_cast<int>(random.below(yRange)), size.width,
                           size.height};
      if (CollidesWithAny(candidate, placed)) continue;
      placed.push_back(candidate);
      done = true;
    }
    if (!done) return FixedLayout(sizes);
  }
  return placed;
}

uint64_t SeedSequence::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t SeedSequence::below(uint64_t bound) {
  if (bound == 0) return 0;
  // The bias of a plain modulo is far below anything a table could show.
  return next() % bound;
}

uint64_t MixKey(uint64_t seed, uint64_t a, uint64_t b) {
  SeedSequence mixer(seed);
  uint64_t key = mixer.next() ^ (a * 0xD6E8FEB86659FD93ull);
  key = SeedSequence(key).next() ^ (b * 0xA0761D6478BD642Full);
  return SeedSequence(key).next();
}

}  // namespace yunfan::table_sim

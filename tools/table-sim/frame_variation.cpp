/*
 * Redraws the shown buttons of a frame from the clean image, with a pulsing glow and per-pixel
 * noise on top. VaryButtons drives it: it clips each rectangle, copies the clean pixels, then
 * applies Glow and Noise in that order. Starting from the clean pixels keeps one frame's changes
 * from piling up in the next. The glow's strength follows the elapsed time, while the noise
 * follows the seed and the frame number.
 */
#include "tools/table-sim/frame_variation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "tools/table-sim/table_layout.h"

namespace yunfan::table_sim {
namespace {

// Keeps the noise's stream apart from the layouts' streams of the same seed.
constexpr uint64_t kNoiseStream = 0x6E6F697365ull;  // "noise"

// Three channels' worth of uniform draws from one 64-bit value.
constexpr int kDrawBits = 21;
// Three draws of 21 bits use 63 of the 64 bits, so one generator step serves a whole pixel.
constexpr uint64_t kDrawMask = (uint64_t{1} << kDrawBits) - 1;

// Sums are made in int and limited here; a plain cast would wrap 250 + 24 round to 18.
uint8_t Clamped(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Indexes the table directly, so the depth must not be negative; GlowAt turns those away first.
int EdgePart(int depth) { return depth < kGlowBand ? kGlowEdge[depth] : 0; }

// The rectangle's part inside the image.
Rect Clipped(const Rect& rect, const BgraImage& image) {
  const int left = std::max(rect.x, 0);
  const int top = std::max(rect.y, 0);
  const int right = std::min(rect.right(), image.width);
  const int bottom = std::min(rect.bottom(), image.height);
  // A rectangle wholly outside the image gets a size of 0, not a negative one, and VaryButtons
  // skips it.
  return Rect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// Does no bounds checks: the area must already be clipped and both images must have the same size.
void CopyRect(const BgraImage& clean, const Rect& area, BgraImage& frame) {
  const std::size_t bytes = 4 * static_cast<std::size_t>(area.width);
  const std::size_t offset = 4 * static_cast<std::size_t>(area.x);
  for (int y = area.y; y < area.bottom(); ++y) {
    std::memcpy(frame.row(y) + offset, clean.row(y) + offset, bytes);
  }
}

// Depths are taken from the button's own rectangle, so a button cut by the
// frame's edge keeps its band where the button has it.
void Glow(const Rect& button, const Rect& area, int level, BgraImage& frame) {
  // Distance to the nearer side, 0 on the outermost pixel: for a size of 10 starting at 100, both
  // 100 and 109 give 0, and 102 gives 2.
  auto depth = [](int at, int first, int size) {
    return std::min(at - first, first + size - 1 - at);
  };
  for (int y = area.y; y < area.bottom(); ++y) {
    const int depthY = depth(y, button.y, button.height);
    uint8_t* row = frame.row(y);
    for (int x = area.x; x < area.right(); ++x) {
      // Adding half before dividing rounds to nearest: a part of 6 at level 64 is 1.5 and adds 2.
      const int add =
          (GlowAt(depth(x, button.x, button.width), depthY) * level + kGlowFull / 2) / kGlowFull;
      if (add == 0) continue;
      uint8_t* pixel = row + 4 * static_cast<std::size_t>(x);
      for (int c = 0; c < 3; ++c) pixel[c] = Clamped(pixel[c] + add);
    }
  }
}

void Noise(const Rect& area, int amount, SeedSequence& random, BgraImage& frame) {
  const uint64_t choices = 2 * static_cast<uint64_t>(amount) + 1;
  for (int y = area.y; y < area.bottom(); ++y) {
    uint8_t* pixel = frame.row(y) + 4 * static_cast<std::size_t>(area.x);
    for (int x = 0; x < area.width; ++x, pixel += 4) {
      const uint64_t draws = random.next();
      for (int c = 0; c < 3; ++c) {
        const uint64_t draw = (draws >> (kDrawBits * c)) & kDrawMask;
        // Scales the draw to 0..2 * amount, then centres it: with amount 2 there are 5 choices,
        // giving -2..2.
        const int move = static_cast<int>((draw * choices) >> kDrawBits) - amount;
        pixel[c] = Clamped(pixel[c] + move);
      }
    }
  }
}

}  // namespace

int GlowLevel(std::chrono::milliseconds elapsed) {
  const auto period = kGlowPeriod.count();
  // The remainder of a negative time is negative, so a period is added and reduced again: -250 ms
  // becomes 750.
  const auto into = ((elapsed.count() % period) + period) % period;
  const double angle =
      2 * std::numbers::pi * static_cast<double>(into) / static_cast<double>(period);
  // Runs 0, 1/2, 1 at 0, 250 and 500 ms, giving levels 64, 160 and 256.
  const double raised = (1 - std::cos(angle)) / 2;
  return kGlowFloor + static_cast<int>(std::lround((kGlowFull - kGlowFloor) * raised));
}

int GlowAt(int depthX, int depthY) {
  if (depthX < 0 || depthY < 0) return 0;
  return std::min(EdgePart(depthX) + EdgePart(depthY), kGlowPeak);
}

void VaryButtons(const BgraImage& clean, std::span<const PlacedButton> shown,
                 const FrameVariation& variation, std::chrono::milliseconds elapsed,
                 uint64_t frameNumber, BgraImage& frame) {
  // A frame of another size or buffer length is replaced whole; otherwise the pixels outside the
  // buttons are trusted to be there already.
  if (frame.width != clean.width || frame.height != clean.height ||
      frame.pixels.size() != clean.pixels.size()) {
    frame = clean;
  }
  const int level = variation.glow ? GlowLevel(elapsed) : 0;
  const int noise = std::clamp(variation.noise, 0, kMaxNoiseAmount);
  // One generator serves the buttons in order, so a button's noise also depends on how many pixels
  // were drawn before it.
  SeedSequence random(MixKey(variation.seed, kNoiseStream, frameNumber));
  for (const PlacedButton& placed : shown) {
    const Rect area = Clipped(placed.rect, clean);
    if (area.width == 0 || area.height == 0) continue;
    CopyRect(clean, area, frame);
    if (level > 0) Glow(placed.rect, area, level, frame);
    if (noise > 0) Noise(area, noise, random, frame);
  }
}

}  // namespace yunfan::table_sim

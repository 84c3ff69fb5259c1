/*
 * Stretches a BGRA frame by a percentage and maps edges and points between the two sizes, in
 * integer arithmetic throughout. ScaleEdge and UnscalePoint both rest on FloorDiv, so they round
 * the same way on either side of zero, and ScaleRect and ScaleFrame take their sizes from
 * ScaleEdge. ScaleFrame works out its column and row taps once, then blends four source pixels
 * into each output pixel.
 */
#include "tools/table-sim/frame_scaling.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace yunfan::table_sim {
namespace {

// C++ division cuts toward zero; this rounds down instead, which negative coordinates need. -300 /
// 200 gives -1 with a remainder, so the result is -2. The denominator must not be 0.
int64_t FloorDiv(int64_t numerator, int64_t denominator) {
  const int64_t quotient = numerator / denominator;
  return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                : quotient;
}

// Fractions of a source pixel in 1/256ths.
constexpr int kFractionBits = 8;
constexpr int kOne = 1 << kFractionBits;

// Where each stretched pixel's centre falls between two source pixel centres:
// the left (or upper) one and the weight of the other.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;  // of `second`, 0..kOne
};

// Needs a source of at least one pixel and a percent above 0. Two pixels at 150 % become three:
// positions -43, 128 and 298 are clamped to 0, 128 and 256, so the outer two copy a source pixel
// and the middle one is an even blend.
std::vector<Tap> Taps(int stretched, int source, int percent) {
  std::vector<Tap> taps(static_cast<std::size_t>(stretched));
  const int64_t last = static_cast<int64_t>(source - 1) * kOne;
  for (int i = 0; i < stretched; ++i) {
    // (i + 1/2) * 100 / percent - 1/2, in 1/256ths.
    const int64_t centre = FloorDiv((2 * int64_t{i} + 1) * 100 * kOne, 2 * int64_t{percent});
    const int64_t position = std::clamp<int64_t>(centre - kOne / 2, 0, last);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = static_cast<int>(position >> kFractionBits);
    // On the last source pixel there is no right neighbour, so it is paired with itself; its
    // weight is 0 there because of the clamp above.
    tap.second = std::min(tap.first + 1, source - 1);
    tap.weight = static_cast<int>(position & (kOne - 1));
  }
  return taps;
}

}  // namespace

// Widened to 64 bits before multiplying. Edge 3 at 150 % gives -floor(-800 / 200) = 4.
int ScaleEdge(int edge, int percent) {
  // ceil(edge * percent / 100 - 1/2) = -floor((100 - 2 * edge * percent) / 200)
  return static_cast<int>(-FloorDiv(100 - 2 * int64_t{edge} * percent, 200));
}

int UnscalePoint(int stretched, int percent) {
  return static_cast<int>(FloorDiv((2 * int64_t{stretched} + 1) * 100, 2 * int64_t{percent}));
}

// The size is the difference of two stretched edges, not a stretched width, so rectangles that
// share an edge still meet without gap or overlap. Equal widths may therefore differ by a pixel:
// at 150 %, 0..1 becomes 0..1 but 1..2 becomes 1..3.
Rect ScaleRect(const Rect& rect, int percent) {
  const int left = ScaleEdge(rect.x, percent);
  const int top = ScaleEdge(rect.y, percent);
  return Rect{left, top, ScaleEdge(rect.right(), percent) - left,
              ScaleEdge(rect.bottom(), percent) - top};
}

BgraImage ScaleFrame(const BgraImage& frame, int percent) {
  if (percent == 100 || frame.empty()) return frame;
  BgraImage out;
  out.width = ScaleEdge(frame.width, percent);
  out.height = ScaleEdge(frame.height, percent);
  out.pixels.assign(out.stride() * static_cast<std::size_t>(out.height), 0);
  const std::vector<Tap> columns = Taps(out.width, frame.width, percent);
  const std::vector<Tap> rows = Taps(out.height, frame.height, percent);
  for (int y = 0; y < out.height; ++y) {
    const Tap& row = rows[static_cast<std::size_t>(y)];
    const uint8_t* upper = frame.row(row.first);
    const uint8_t* lower = frame.row(row.second);
    uint8_t* target = out.row(y);
    for (int x = 0; x < out.width; ++x) {
      const Tap& column = columns[static_cast<std::size_t>(x)];
      const std::size_t a = 4 * static_cast<std::size_t>(column.first);
      const std::size_t b = 4 * static_cast<std::size_t>(column.second);
      for (int channel = 0; channel < 3; ++channel) {
        // Weights that add up to kOne * kOne: one colour stays that colour.
        const int top =
            upper[a + channel] * (kOne - column.weight) + upper[b + channel] * column.weight;
        const int bottom =
            lower[a + channel] * (kOne - column.weight) + lower[b + channel] * column.weight;
        // At most 255 * 256 * 256, which fits an int; the half added below rounds to nearest
        // instead of down.
        const int value = top * (kOne - row.weight) + bottom * row.weight;
        target[4 * x + channel] =
            static_cast<uint8_t>((value + kOne * kOne / 2) >> (2 * kFractionBits));
      }
    }
  }
  return out;
}

}  // namespace yunfan::table_sim

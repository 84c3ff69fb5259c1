#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "core/bgra_image.h"
#include "tools/table-sim/log_lines.h"

namespace yunfan::table_sim {

// A live client's buttons are seldom the same two frames running: a glow
// pulses around them, and a frame that reaches the screen through a video
// stream or a recompressing remote desktop is a little off in every pixel.
// Both touch only the shown buttons, so that where they are and how they are
// clicked stay those of the clean table.

// The glow brightens a band this many pixels deep inside each button's edge.
inline constexpr int kGlowBand = 3;
// Per edge and pixel of the band from the outside in, at full strength; where
// two edges meet (a corner) their parts add up, to at most kGlowPeak. Only
// the few corner pixels then pass 32: the picture stays alike within a
// tolerance of 32 but for a few percent of it, and within 40 entirely.
inline constexpr int kGlowEdge[kGlowBand] = {24, 14, 6};
inline constexpr int kGlowPeak = 40;
inline constexpr std::chrono::milliseconds kGlowPeriod{1000};
// The glow's weakest, as a share of its strongest, in 1/256: it dims but never
// goes out, as a "click me" glow does not.
inline constexpr int kGlowFloor = 64;
inline constexpr int kGlowFull = 256;

// How often a table whose buttons vary shows a new frame: several times a
// second, as a video does, and seldom enough that repainting the buttons
// costs little.
inline constexpr std::chrono::milliseconds kVaryingFrameInterval{100};

struct FrameVariation {
  bool glow = false;
  int noise = 0;      // each channel of a button pixel moves by up to this
  uint64_t seed = 0;  // the noise of frame n depends on this and n alone

  bool varies() const { return glow || noise > 0; }
};

// The glow's strength `elapsed` into the table's life, from kGlowFloor to
// kGlowFull and back once every kGlowPeriod, smoothly (a raised cosine).
int GlowLevel(std::chrono::milliseconds elapsed);

// What the glow adds at full strength to a pixel `depthX` columns in from its
// button's nearer side and `depthY` rows in from its nearer top or bottom.
int GlowAt(int depthX, int depthY);

// Writes into `frame` each shown button's rectangle of `clean` as frame number
// `frameNumber`, `elapsed` into the table's life, shows it: the glow (each
// channel brightened by GlowAt scaled by GlowLevel, at most to 255), then the
// noise (each channel moved by a uniform amount from -noise to +noise, kept
// within 0..255; kMaxNoiseAmount at most). Everything outside the rectangles is left as it is;
// `frame` has the size of `clean`, and rectangles are clipped to it.
void VaryButtons(const BgraImage& clean, std::span<const PlacedButton> shown,
                 const FrameVariation& variation, std::chrono::milliseconds elapsed,
                 uint64_t frameNumber, BgraImage& frame);

}  // namespace yunfan::table_sim

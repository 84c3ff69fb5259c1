#pragma once

#include <cstdint>
#include <vector>

namespace yunfan::bench {

// The benchmarks' full-HD desktop.
inline constexpr int32_t kScreenWidth = 1920;
inline constexpr int32_t kScreenHeight = 1080;

// Where the desktop's toolbar buttons lie: 14 of them, 96 x 32, the first at
// (280, 40), one every 110 pixels.
inline constexpr int32_t kToolbarButtonX = 280, kToolbarButtonY = 40, kToolbarButtonStep = 110;

// A deterministic desktop in BGRA, top row first, 4 bytes a pixel: flat
// panels, gradients, toolbar and dialog buttons, lines of anti-aliased text
// and a photo-like region of noise. The same on every standard library.
std::vector<uint8_t> PaintUiScreen();

}  // namespace yunfan::bench

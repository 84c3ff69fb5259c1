#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace yunfan::bench {

// The benchmarks' full-HD desktop.
inline constexpr int32_t kScreenWidth = 1920;
inline constexpr int32_t kScreenHeight = 1080;
// The stored length of a row of the desktop's 8-bit pixel bytes.
inline constexpr int32_t kScreenStride = (kScreenWidth + 3) / 4 * 4;

// Where the desktop's toolbar buttons lie: 14 of them, 96 x 32, the first at
// (280, 40), one every 110 pixels.
inline constexpr int32_t kToolbarButtonX = 280, kToolbarButtonY = 40, kToolbarButtonStep = 110;

// A deterministic desktop in BGRA, top row first, 4 bytes a pixel: flat
// panels, gradients, toolbar and dialog buttons, lines of anti-aliased text
// and a photo-like region of noise. The same on every standard library.
std::vector<uint8_t> PaintUiScreen();

// The same desktop as 8-bit palette indices laid out as a capture hands them
// to the searches: the bottom row first, each row kScreenStride bytes.
std::vector<uint8_t> PaintUiScreenIndices();

// How often each byte value occurs in `bytes`.
std::array<int64_t, 256> ByteCounts(std::span<const uint8_t> bytes);

// The smallest byte value that never occurs, for a memchr that must pass
// over every byte; aborts when every value occurs.
uint8_t AbsentByte(const std::array<int64_t, 256>& counts);

}  // namespace yunfan::bench

#pragma once

#include <cstdint>

namespace yunfan {

// A 16-bit pixel is a little-endian 5-5-5 word: red in bits 14-10, green in
// 9-5, blue in 4-0; bit 15 is ignored when read and written as 0.

// Bit replication maps 0 to 0 and 31 to 255, spreading the levels evenly.
constexpr uint8_t Expand5(uint32_t level) {
  return static_cast<uint8_t>((level & 0x1F) << 3 | (level & 0x1F) >> 2);
}

constexpr uint16_t PackRgb555(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint16_t>((red >> 3) << 10 | (green >> 3) << 5 | blue >> 3);
}

constexpr uint8_t BlueOf555(uint32_t word) { return Expand5(word); }
constexpr uint8_t GreenOf555(uint32_t word) { return Expand5(word >> 5); }
constexpr uint8_t RedOf555(uint32_t word) { return Expand5(word >> 10); }

}  // namespace yunfan

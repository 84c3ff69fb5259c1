#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace yunfan {

// The three default colour tables of every bitmap object, as 4-byte entries
// blue, green, red, 0. They are constant for the life of the process.
const std::array<uint8_t, 2 * 4>& Palette2();
const std::array<uint8_t, 16 * 4>& Palette16();
const std::array<uint8_t, 256 * 4>& Palette256();

// The default table for a colour-table depth (1, 4 or 8 bits); empty otherwise.
std::span<const uint8_t> DefaultPaletteForBits(uint16_t bits);

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <vector>

#include "core/bgra_image.h"

namespace yunfan {

// The complete bytes of a 24-bit BMP file of the pixels: file header,
// 40-byte info header, no colour table, rows bottom-up padded to 4 bytes,
// 3780 pixels per metre as the carried pictures have. Empty for an empty
// view.
std::vector<uint8_t> EncodeBmp24(const BgraView& pixels);

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <optional>

#include "vision/byte_rows.h"

namespace yunfan {

// The first byte offset >= startOffset into the stored rows (a negative start
// counts as 0) that holds a pixel, never a padding byte, whose value is
// within `tolerance` of `value`: |byte - value| <= tolerance. Tolerance 0
// asks for equality; a negative tolerance, or a view that is not sane (see
// byte_rows.h), finds nothing.
std::optional<int64_t> FindPixelNear(const ByteRows& image, int64_t startOffset, uint8_t value,
                                     int32_t tolerance);

// An obviously correct version of FindPixelNear, for tests.
std::optional<int64_t> FindPixelNearReference(const ByteRows& image, int64_t startOffset,
                                              uint8_t value, int32_t tolerance);

}  // namespace yunfan

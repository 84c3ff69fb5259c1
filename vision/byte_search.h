#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace yunfan {

// Searches in plain byte strings. Positions are 1-based and -1 means not
// found. A byte b is "near" a value v within a tolerance t when |b - v| <= t:
// tolerance 0 asks for equality and a negative tolerance lets nothing match.

// The inclusive band of byte values near `value`; none when no byte is.
struct ByteBand {
  uint8_t low = 0;
  uint8_t high = 0;
};
std::optional<ByteBand> BandNear(int32_t value, int32_t tolerance);

// The first byte of [first, last) whose value lies in `band`, or `last`.
const uint8_t* FindByteInBand(const uint8_t* first, const uint8_t* last, ByteBand band);

// The first position i >= start (a start of 0 or less counts as 1) whose
// byte bytes[i - 1] is near `value`.
int64_t FindByteNear(std::span<const uint8_t> bytes, int32_t value, int32_t tolerance,
                     int64_t start);

// The first position i >= start (at least 1) at which `needle` fits the
// haystack: every needle byte either equals `wildcard` (when wildcard is not
// -1) or is near the haystack byte under it. An empty needle, or one longer
// than the haystack, is found nowhere.
int64_t FindBytesNear(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                      int64_t start, int32_t wildcard, int32_t tolerance);

// Whether two strings of the same length match byte for byte, where a byte of
// `second` equal to `wildcard` (when wildcard is not -1) matches anything.
// Two empty strings match.
bool BytesMatch(std::span<const uint8_t> first, std::span<const uint8_t> second, int32_t wildcard,
                int32_t tolerance);

// Obviously correct versions of the searches above, for tests.
int64_t FindByteNearReference(std::span<const uint8_t> bytes, int32_t value, int32_t tolerance,
                              int64_t start);
int64_t FindBytesNearReference(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                               int64_t start, int32_t wildcard, int32_t tolerance);

}  // namespace yunfan

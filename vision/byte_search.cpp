/*
 * Finds a single byte or a byte string in plain bytes, exactly or within a tolerance. Both
 * tolerant searches first turn value and tolerance into an inclusive band of byte values with
 * BandNear, then let FindByteInBand run through the bytes. The string search scans this way for
 * one needle byte and checks the whole needle only at the places that turns up. Inside, offsets
 * are 0-based, and each search adds one on returning. The two reference searches share none of
 * these helpers, so a mistake in a helper shows as a difference.
 */
#include "vision/byte_search.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yunfan {
namespace {

constexpr int64_t kNotFound = -1;

bool IsNear(int64_t byte, int64_t value, int64_t tolerance) {
  return std::abs(byte - value) <= tolerance;
}

// Whether needle byte `wanted` lets haystack byte `seen` pass.
bool NeedleByteFits(uint8_t wanted, uint8_t seen, int32_t wildcard, int32_t tolerance) {
  // A wildcard is compared as a 32-bit number, so one above 255 equals no needle byte and has no
  // effect. A wildcard passes whatever the tolerance, even a negative one.
  return (wildcard != -1 && wanted == wildcard) || IsNear(seen, wanted, tolerance);
}

// With a band of 10 to 20 the span is 10: byte 15 gives 5 and passes, while byte 5 wraps to 251
// and fails.
const uint8_t* FindByteInBandScalar(const uint8_t* first, const uint8_t* last, ByteBand band) {
  // Unsigned wrap-around folds both ends of the band into one comparison.
  const uint8_t span = static_cast<uint8_t>(band.high - band.low);
  for (; first != last; ++first)
    if (static_cast<uint8_t>(*first - band.low) <= span) return first;
  return last;
}

#if defined(__SSE2__)
// SSE2 has no unsigned byte comparison, so the band test is done as
// "(b - low) saturating-minus (high - low) == 0", which holds exactly when
// b - low, taken modulo 256, is at most high - low.
const uint8_t* FindByteInBandSse2(const uint8_t* first, const uint8_t* last, ByteBand band) {
  const __m128i low = _mm_set1_epi8(static_cast<char>(band.low));
  const __m128i span = _mm_set1_epi8(static_cast<char>(band.high - band.low));
  const __m128i zero = _mm_setzero_si128();
  // A load reads 16 bytes, so the loop stops once fewer are left and the scalar scan takes the
  // rest, returning `last` if nothing there fits either.
  for (; last - first >= 16; first += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    const __m128i above = _mm_subs_epu8(_mm_sub_epi8(bytes, low), span);
    const int inBand = _mm_movemask_epi8(_mm_cmpeq_epi8(above, zero));
    // Bit i of the mask belongs to first[i], so the lowest set bit is the earliest hit in the
    // block.
    if (inBand != 0) return first + std::countr_zero(static_cast<unsigned>(inBand));
  }
  return FindByteInBandScalar(first, last, band);
}
#endif

// The needle position (0-based) the search scans for first: the first one
// that is not a wildcard, as every other byte is checked anyway.
std::optional<std::size_t> FirstSolidByte(std::span<const uint8_t> needle, int32_t wildcard) {
  for (std::size_t k = 0; k < needle.size(); ++k)
    if (wildcard == -1 || needle[k] != wildcard) return k;
  return std::nullopt;
}

// Reads needle.size() bytes from `at` without a bounds check: the caller must keep `at` at or
// below haystack.size() - needle.size().
bool NeedleFitsAt(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                  std::size_t at, int32_t wildcard, int32_t tolerance) {
  for (std::size_t k = 0; k < needle.size(); ++k)
    if (!NeedleByteFits(needle[k], haystack[at + k], wildcard, tolerance)) return false;
  return true;
}

// Exact search: Horspool's skip table makes long needles cheap to reject.
int64_t FindExactBytes(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                       std::size_t from) {
  // The needle must not be empty here, as std::search would then report a hit at `from`;
  // FindBytesNear turns empty needles away first.
  const auto hit = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(),
                               std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  return hit == haystack.end() ? kNotFound : (hit - haystack.begin()) + 1;
}

}  // namespace

std::optional<ByteBand> BandNear(int32_t value, int32_t tolerance) {
  if (tolerance < 0) return std::nullopt;
  // 64-bit sums of 32-bit numbers cannot overflow.
  const int64_t low = std::max<int64_t>(int64_t{value} - tolerance, 0);
  // Clipping to 0..255 makes the ends cross when no byte is near: value 300 with tolerance 10
  // gives 290 to 255, hence none, while 250 with 10 gives 240 to 255.
  const int64_t high = std::min<int64_t>(int64_t{value} + tolerance, 255);
  if (low > high) return std::nullopt;
  return ByteBand{static_cast<uint8_t>(low), static_cast<uint8_t>(high)};
}

const uint8_t* FindByteInBand(const uint8_t* first, const uint8_t* last, ByteBand band) {
  if (first >= last) return last;
  // A band of one value is plain equality, which memchr handles.
  if (band.low == band.high) {
    const void* hit = std::memchr(first, band.low, static_cast<std::size_t>(last - first));
    return hit != nullptr ? static_cast<const uint8_t*>(hit) : last;
  }
#if defined(__SSE2__)
  return FindByteInBandSse2(first, last, band);
#else
  return FindByteInBandScalar(first, last, band);
#endif
}

int64_t FindByteNear(std::span<const uint8_t> bytes, int32_t value, int32_t tolerance,
                     int64_t start) {
  const auto band = BandNear(value, tolerance);
  // Start 5 becomes offset 4, and a start of 0 or less becomes offset 0. Clamping comes before the
  // cast, since a negative number would turn into a huge unsigned one.
  const std::size_t from = static_cast<std::size_t>(std::max<int64_t>(start, 1) - 1);
  if (!band || from >= bytes.size()) return kNotFound;
  const uint8_t* end = bytes.data() + bytes.size();
  const uint8_t* hit = FindByteInBand(bytes.data() + from, end, *band);
  return hit == end ? kNotFound : (hit - bytes.data()) + 1;
}

int64_t FindBytesNear(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                      int64_t start, int32_t wildcard, int32_t tolerance) {
  // The length test must come before the subtraction below, which is unsigned and would wrap for a
  // needle longer than the haystack.
  if (needle.empty() || needle.size() > haystack.size()) return kNotFound;
  const std::size_t lastAt = haystack.size() - needle.size();  // 0-based
  const std::size_t from = static_cast<std::size_t>(std::max<int64_t>(start, 1) - 1);
  if (from > lastAt) return kNotFound;
  if (wildcard == -1 && tolerance == 0) return FindExactBytes(haystack, needle, from);

  const auto solid = FirstSolidByte(needle, wildcard);
  // Decided before the band is made, so a needle of wildcards alone is found even with a negative
  // tolerance.
  if (!solid) return static_cast<int64_t>(from) + 1;  // all wildcards fit anywhere
  const auto band = BandNear(needle[*solid], tolerance);
  if (!band) return kNotFound;
  // Scan for bytes that fit the solid needle byte; only those places can
  // hold the whole needle.
  const uint8_t* scanEnd = haystack.data() + lastAt + *solid + 1;
  // `at` never passes lastAt inside the loop, so the scan always starts before scanEnd. With 10
  // haystack bytes, a needle of 3 and its solid byte at 1, lastAt is 7 and scanEnd is offset 9,
  // one past the last place that byte can lie.
  for (std::size_t at = from; at <= lastAt; ++at) {
    const uint8_t* hit = FindByteInBand(haystack.data() + at + *solid, scanEnd, *band);
    if (hit == scanEnd) return kNotFound;
    // Jumps over every place the scan ruled out. If the needle does not fit here, the loop's ++at
    // goes on from the next place, so overlapping candidates are all tried.
    at = static_cast<std::size_t>(hit - haystack.data()) - *solid;
    if (NeedleFitsAt(haystack, needle, at, wildcard, tolerance))
      return static_cast<int64_t>(at) + 1;
  }
  return kNotFound;
}

bool BytesMatch(std::span<const uint8_t> first, std::span<const uint8_t> second, int32_t wildcard,
                int32_t tolerance) {
  // Unequal lengths must leave here, because the loop indexes both strings by the length of
  // `first`.
  if (first.size() != second.size()) return false;
  for (std::size_t k = 0; k < first.size(); ++k)
    if (!NeedleByteFits(second[k], first[k], wildcard, tolerance)) return false;
  return true;
}

int64_t FindByteNearReference(std::span<const uint8_t> bytes, int32_t value, int32_t tolerance,
                              int64_t start) {
  for (int64_t i = std::max<int64_t>(start, 1); i <= static_cast<int64_t>(bytes.size()); ++i)
    if (std::abs(int64_t{bytes[i - 1]} - value) <= tolerance) return i;
  return kNotFound;
}

int64_t FindBytesNearReference(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                               int64_t start, int32_t wildcard, int32_t tolerance) {
  if (needle.empty()) return kNotFound;
  // Signed arithmetic lets this fall to 0 or below for a needle longer than the haystack, and the
  // loop then never runs.
  const int64_t lastPosition =
      static_cast<int64_t>(haystack.size()) - static_cast<int64_t>(needle.size()) + 1;
  for (int64_t i = std::max<int64_t>(start, 1); i <= lastPosition; ++i) {
    bool fits = true;
    for (std::size_t k = 0; k < needle.size() && fits; ++k) {
      const bool isWildcard = wildcard != -1 && needle[k] == wildcard;
      const int64_t difference = int64_t{needle[k]} - haystack[i - 1 + k];
      fits = isWildcard || std::abs(difference) <= tolerance;
    }
    if (fits) return i;
  }
  return kNotFound;
}

}  // namespace yunfan

#pragma once

#include <cstdint>

#include "vision/byte_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Byte-band tests for the pattern searches' candidate filters: b lies in a
// band when (uint8_t)(b - low) <= high - low, one subtraction and one
// comparison, which SSE2 does sixteen bytes at a time.

namespace yunfan {

inline bool InBand(uint8_t value, ByteBand band) {
  return static_cast<uint8_t>(value - band.low) <= static_cast<uint8_t>(band.high - band.low);
}

#if defined(__SSE2__)
inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Byte i is all ones where p[i] lies in the band: (b - low) saturating-minus
// (high - low) is 0 exactly then.
inline __m128i InBand16(const uint8_t* p, ByteBand band) {
  const __m128i shifted = _mm_sub_epi8(Load16(p), _mm_set1_epi8(static_cast<char>(band.low)));
  const __m128i above =
      _mm_subs_epu8(shifted, _mm_set1_epi8(static_cast<char>(band.high - band.low)));
  return _mm_cmpeq_epi8(above, _mm_setzero_si128());
}

// The first x, going from `x` in steps of 64, at which any of the bytes
// row[x .. x + 63] lies in the band; or the first x at which fewer than 64
// places are left before xHigh. Moving a mask out of a vector register costs
// more than the tests, so four blocks share one move.
inline int64_t SkipToBand64(const uint8_t* row, int64_t x, int64_t xHigh, ByteBand band) {
  const __m128i low = _mm_set1_epi8(static_cast<char>(band.low));
  const __m128i span = _mm_set1_epi8(static_cast<char>(band.high - band.low));
  const auto above = [&](const uint8_t* p) {
    return _mm_subs_epu8(_mm_sub_epi8(Load16(p), low), span);
  };
  for (; xHigh - x + 1 >= 64; x += 64) {
    const uint8_t* p = row + x;
    const __m128i least = _mm_min_epu8(_mm_min_epu8(above(p), above(p + 16)),
                                       _mm_min_epu8(above(p + 32), above(p + 48)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0) break;
  }
  return x;
}
#endif

}  // namespace yunfan

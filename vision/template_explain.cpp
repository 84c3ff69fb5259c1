#include "vision/template_explain.h"

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A diagnostic, but one run on full screens: each place stops counting as
// soon as it cannot beat the nearest so far, and rows are compared sixteen
// pixels at a time.

namespace yunfan {
namespace {

bool Fits(const ByteRows& image, const ByteRows& templ) {
  return HoldsPixels(image) && HoldsPixels(templ) && templ.width <= image.width &&
         templ.height <= image.height;
}

// How many of the n bytes differ.
int64_t CountDiffering(const uint8_t* a, const uint8_t* b, int32_t n) {
  int64_t count = 0;
  int32_t i = 0;
#if defined(__SSE2__)
  // Equal bytes compare to 0xFF; summing those bytes, 255 each, counts them
  // without a population count, which the base x86-64 set lacks.
  __m128i sums = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(same, _mm_setzero_si128()));
  }
  const int64_t equal =
      (_mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums))) / 255;
  count = i - equal;
#endif
  for (; i < n; ++i) count += a[i] != b[i];
  return count;
}

// Template rows are laid over image rows: template stored row tr lies on
// image stored row r0 + tr, from column x.
template <typename EachPlace>
void ForEachPlace(const ByteRows& image, const ByteRows& templ, const EachPlace& eachPlace) {
  for (int32_t r0 = 0; r0 + templ.height <= image.height; ++r0)
    for (int32_t x = 0; x + templ.width <= image.width; ++x)
      eachPlace(x, r0, Point{x, image.height - templ.height - r0});
}

}  // namespace

std::optional<NearestPlace> FindNearestTemplatePlace(const ByteRows& image, const ByteRows& templ) {
  if (!Fits(image, templ)) return std::nullopt;
  std::optional<NearestPlace> nearest;
  int64_t bound = std::numeric_limits<int64_t>::max();
  ForEachPlace(image, templ, [&](int32_t x, int32_t r0, Point place) {
    if (bound == 0) return;
    int64_t differing = 0;
    for (int32_t tr = 0; tr < templ.height && differing < bound; ++tr)
      differing += CountDiffering(image.row(r0 + tr) + x, templ.row(tr), templ.width);
    if (differing < bound) {
      bound = differing;
      nearest = NearestPlace{place, differing};
    }
  });
  return nearest;
}

std::optional<NearestPlace> FindNearestTemplatePlaceReference(const ByteRows& image,
                                                              const ByteRows& templ) {
  if (!Fits(image, templ)) return std::nullopt;
  std::optional<NearestPlace> nearest;
  ForEachPlace(image, templ, [&](int32_t x, int32_t r0, Point place) {
    int64_t differing = 0;
    for (int32_t tr = 0; tr < templ.height; ++tr)
      for (int32_t tx = 0; tx < templ.width; ++tx)
        differing += image.row(r0 + tr)[x + tx] != templ.row(tr)[tx];
    if (!nearest || differing < nearest->differing) nearest = NearestPlace{place, differing};
  });
  return nearest;
}

std::vector<DifferingPixel> DifferingPixelsAt(const ByteRows& image, const ByteRows& templ,
                                              Point topLeft) {
  std::vector<DifferingPixel> pixels;
  if (!Fits(image, templ) || topLeft.x < 0 || topLeft.y < 0 ||
      topLeft.x > image.width - templ.width || topLeft.y > image.height - templ.height)
    return pixels;
  for (int32_t y = 0; y < templ.height; ++y) {
    const uint8_t* imageRow = image.row(image.height - 1 - (topLeft.y + y)) + topLeft.x;
    const uint8_t* templRow = templ.row(templ.height - 1 - y);
    for (int32_t x = 0; x < templ.width; ++x)
      if (imageRow[x] != templRow[x]) pixels.push_back({x, y, imageRow[x], templRow[x]});
  }
  return pixels;
}

}  // namespace yunfan

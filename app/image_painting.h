#pragma once

#include <cstdint>
#include <string_view>

#include "core/bgra_image.h"
#include "platform/text.h"

namespace yunfan {

// Painting on the images the program draws for people (the trace's marks,
// the cutter's window): filled areas and words in 宋体.

// Fills [left, right) x [top, bottom) with `rgb` (0xRRGGBB), clipped to the
// image; the edges are 64-bit so that ones far outside cannot overflow.
void FillArea(BgraImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint32_t rgb);

// `text` rendered `height` pixels high, once per text and height: the same
// few words are painted again and again. A cell of no pixels when the text
// cannot be rendered.
const TextGrid& CachedTextGlyphs(std::string_view text, int32_t height);

// The set pixels of `glyphs`, at most `maxWidth` columns of them, painted
// with their top-left at (left, top).
void PaintGlyphs(BgraImage& image, const TextGrid& glyphs, int64_t left, int64_t top, uint32_t rgb,
                 int32_t maxWidth = INT32_MAX);

}  // namespace yunfan

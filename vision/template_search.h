#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry.h"
#include "vision/byte_rows.h"

namespace yunfan {

// A template's centre as the searches report it, from its top-left place:
// the column right of the middle for an even width, the row above the
// middle for an even height.
inline Point TemplateCentre(const Point& topLeft, int32_t width, int32_t height) {
  return {topLeft.x + width / 2, topLeft.y + (height - 1) - height / 2};
}

// The place of a width x height template whose centre (TemplateCentre) is
// at (x, y): the inverse, its edges held within 32 bits.
inline Rect TemplateBoxAround(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int64_t left = int64_t{x} - width / 2;
  const int64_t top = int64_t{y} - ((height - 1) - height / 2);
  const auto held = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {held(left), held(top), held(left + width), held(top + height)};
}

// Exact template search in 8-bit images. A place counts when every template
// pixel equals the image pixel under it, the whole template lying inside the
// image (padding bytes never take part). Places are tried with the template's
// bottom row on the image's bottom row first, left to right, then one row up
// and so on; overlapping places all count. An empty template, one larger than
// the image, or a view that is not sane (see byte_rows.h) is found nowhere.

// A place is the template's top-left pixel, y counted from the image's top.

// The first place in that order.
std::optional<Point> FindFirstTemplate(const ByteRows& image, const ByteRows& templ);

// Appends every place, in that order, to `out`.
void FindAllTemplates(const ByteRows& image, const ByteRows& templ, std::vector<Point>& out);

// What the searches learn of a template (its values and where they lie) is
// kept between calls with a copy of its rows, for every thread of the process
// together, in at most this many bytes: the least recently searched go first,
// and a template larger than that is not kept.
inline constexpr std::size_t kKeptTemplateBytesAtMost = std::size_t{4} << 20;

// The bytes kept so far, for tests.
std::size_t KeptTemplateBytes();

// Whether the searches may use the wider vector instructions of processors
// that have them, as they do unless told otherwise; tests turn them off to
// try the other code on such processors too. Results never depend on it.
void AllowWideVectorsInTemplateSearch(bool allowed);

// Obviously correct versions of the two searches, for tests.
std::optional<Point> FindFirstTemplateReference(const ByteRows& image, const ByteRows& templ);
void FindAllTemplatesReference(const ByteRows& image, const ByteRows& templ,
                               std::vector<Point>& out);

}  // namespace yunfan

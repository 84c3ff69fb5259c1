#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vision/byte_rows.h"
#include "vision/template_search.h"

namespace yunfan {

// Where a template comes nearest to being found in an image: the place with
// the fewest template pixels that differ from the image pixel under them,
// the whole template inside the image. Places are tried in the exact
// search's order (the template's bottom row on the image's bottom row
// first, each row from the left), so among equally near places the lowest,
// then the leftmost, wins; a place with none differing is where the exact
// search finds the template.
struct NearestPlace {
  Point topLeft;
  int64_t differing = 0;
};

// None for an empty template, one larger than the image either way, or a
// view that is not sane.
std::optional<NearestPlace> FindNearestTemplatePlace(const ByteRows& image, const ByteRows& templ);

// A plain version that counts every pixel of every place, for tests.
std::optional<NearestPlace> FindNearestTemplatePlaceReference(const ByteRows& image,
                                                              const ByteRows& templ);

// One template pixel that differs from the image pixel under it.
struct DifferingPixel {
  int32_t x = 0;  // in the template, from its left column
  int32_t y = 0;  // in the template, from its top row
  uint8_t imageValue = 0;
  uint8_t templateValue = 0;
  friend bool operator==(const DifferingPixel&, const DifferingPixel&) = default;
};

// The template pixels that differ with its top-left corner at `topLeft`,
// from the top row down, each row from the left. Empty when the template
// does not lie wholly inside the image there.
std::vector<DifferingPixel> DifferingPixelsAt(const ByteRows& image, const ByteRows& templ,
                                              Point topLeft);

}  // namespace yunfan

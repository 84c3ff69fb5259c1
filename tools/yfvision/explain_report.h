#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bgra_image.h"
#include "tools/yfvision/json_object.h"
#include "vision/near_search.h"

namespace yunfan::yfvision {

// Why a template is or is not found in an image, for a person to read: the
// place where it comes nearest after the 8-bit reduction, how many and which
// pixels differ there (the values and the colours they stand for), whether
// the template is too large, and whether its colours collapse onto few
// palette entries. Both pictures are BMP files that decode. The same in a
// JSON object for a script: the sizes, the nearest place, the count and the
// first of the differing pixels, and the conclusions in words as notes.
struct TemplateExplanation {
  std::string text;
  JsonObject json;
  bool found = false;  // some place differs nowhere
  // With a picture asked for and a place to show: a 24-bit BMP file with the
  // image's region, the template and the differing pixels side by side.
  std::vector<uint8_t> picture;
};

TemplateExplanation ExplainTemplate(std::span<const uint8_t> imageBmp,
                                    std::span<const uint8_t> templateBmp, bool wantPicture);

// Why a template is or is not found by a near search with these options (in
// true colours; the options and the template pass NearSearchRefusal): the
// place with the fewest unlike pixels at its best scale, how many are unlike
// there against how many may be, and which (their colours and how far a
// channel is off), in words and as a JSON object; `found` when that place
// counts. The picture shows the template as scaled there.
TemplateExplanation ExplainNearTemplate(const BgraImage& image, const BgraImage& templ,
                                        const NearOptions& options, bool wantPicture);

// Why a colour pattern is or is not found: its size and anchor value, the
// best-scoring place with its count of agreeing points against the count
// required, and what the anchor's pixel holds there; in words and as a JSON
// object.
struct ColourPatternExplanation {
  std::string text;
  JsonObject json;
};
ColourPatternExplanation ExplainColourPattern(std::span<const uint8_t> imageBmp,
                                              std::span<const uint8_t> patternBmp,
                                              std::optional<uint32_t> backgroundColour,
                                              int32_t percent, int32_t tolerance);

}  // namespace yunfan::yfvision

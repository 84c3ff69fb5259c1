#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bgra_image.h"
#include "vision/colour_pattern.h"
#include "vision/pixel_image.h"
#include "vision/template_cache.h"

namespace yunfan {

// Where a colour search goes on from, and for which value.
struct ColourSearchState {
  std::optional<uint8_t> colourByte;  // the last colour supplied, as a pixel value
  int64_t lastHit = 0;                // the offset after the last hit; -1 after a miss
};

// The last colour pattern an operation built. Empty, with a value of 0, it
// finds nothing; a picture that did not build leaves a value of -1.
struct ColourPatternCache {
  std::vector<PatternPoint> points;
  int32_t anchorValue = 0;
};

// What the searches keep between calls, each piece guarded by the permit of
// the one search that owns it.
struct SearchCaches {
  TemplateCache windowTemplates;     // FindTemplateInWindow
  PixelImage templateWindowCapture;  // storage reused by every capture
  // What a pass last filled templateWindowCapture from (RefillPixelImage);
  // emptied when a single search fills it.
  BgraImage templateWindowSource;

  ColourSearchState colourInWindow;  // FindColourInWindow
  PixelImage colourWindowCapture;

  ColourSearchState colourInImage;  // FindColourInImage
  PixelImage colourImage;

  PixelImage templateSearchImage;  // FindTemplateInImage
  PixelImage templateSearchTemplate;

  PixelImage allTemplatesImage;  // FindAllTemplatesInImage
  PixelImage allTemplatesTemplate;

  ColourPatternCache colourPatternInWindow;  // FindColourPatternInWindow
  PixelImage colourPatternWindowCapture;

  PixelImage colourPatternImage;  // FindColourPatternInImage
  ColourPatternCache colourPatternInImage;

  PixelImage allColourPatternsImage;  // FindAllColourPatternsInImage
  ColourPatternCache allColourPatterns;
};

}  // namespace yunfan

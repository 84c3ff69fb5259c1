/*
 * Turns a picture into a colour pattern: one anchor pixel and the offsets and values of the other
 * pixels that are not background. From a BMP file the picture is first decoded, checked for size
 * and reduced to 8 bits, then goes through the same BuildColourPattern.
 */
#include "vision/colour_pattern.h"

#include <string>

#include "bitmap/bmp_decoder.h"
#include "core/failure.h"
#include "vision/pixel_image.h"
#include "vision/pixel_image_fill.h"

namespace yunfan {

ColourPattern BuildColourPattern(const ByteRows& picture, std::optional<uint8_t> background) {
  ColourPattern pattern;
  if (!HoldsPixels(picture) || picture.width > kMaxColourPatternSide ||
      picture.height > kMaxColourPatternSide)
    return pattern;
  for (int32_t r = 0; r < picture.height; ++r) {
    const uint8_t* row = picture.row(r);
    // Stored rows run from the bottom, while y counts from the top.
    const int32_t y = picture.height - 1 - r;
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t value = row[x];
      if (background && value == *background) continue;
      if (!pattern.anchor) {
        pattern.anchor = Point{x, y};
        pattern.anchorValue = value;
      } else {
        // Rows are visited upwards, so dy is never negative: in a picture 10 high, an anchor in
        // stored row 2 has y 7, a pixel in stored row 5 has y 4, and dy is 3.
        pattern.points.push_back({x - pattern.anchor->x, pattern.anchor->y - y, value});
      }
    }
  }
  return pattern;
}

bool LoadColourPatternPicture(std::span<const uint8_t> bmpFile, PixelImage& picture) {
  const std::optional<BmpPicture> decoded = DecodeBmpPicture(bmpFile);
  if (!decoded) return false;
  if (decoded->width > kMaxColourPatternSide || decoded->height > kMaxColourPatternSide) {
    RecordFailure("colour pattern", "larger than a pattern may be (" +
                                        std::to_string(kMaxColourPatternSide) + " pixels a side)");
    return false;
  }
  return FillPixelImageFromRows(decoded->rows(), picture);
}

ColourPattern BuildColourPatternFromBmp(std::span<const uint8_t> bmpFile,
                                        std::optional<uint8_t> background) {
  PixelImage picture;
  if (!LoadColourPatternPicture(bmpFile, picture)) return {};
  return BuildColourPattern(picture.rows(), background);
}

}  // namespace yunfan

#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "core/geometry.h"
#include "vision/byte_rows.h"
#include "vision/pixel_image.h"

namespace yunfan {

// One pixel of a colour pattern: its offset from the anchor pixel (dx to the
// right, dy upwards, so a point above the anchor has dy > 0) and its own
// 8-bit value, which a search compares with the image pixel under it.
struct PatternPoint {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t value = 0;
  friend bool operator==(const PatternPoint&, const PatternPoint&) = default;
};

// Whether an image value matches a pattern value: the two differ by at most
// the tolerance.
inline bool IsNear(int64_t value, int64_t other, int32_t tolerance) {
  return std::abs(value - other) <= tolerance;
}

// The widest and highest picture a colour pattern is built from. Every pixel
// becomes a point of 12 bytes, so a picture at the decoder's size cap would
// take hundreds of megabytes; anything a screen can show fits well within.
inline constexpr int32_t kMaxColourPatternSide = 2048;

// A picture reduced to the pixels that are not of the background value: the
// anchor (the first of them from the bottom row up, each row from the left)
// and every later one in that order. Plain data: it can be cached and copied.
struct ColourPattern {
  // The anchor in the picture, x from the left column and y from the top
  // row; none when every pixel is background (or there is no pixel).
  std::optional<Point> anchor;
  uint8_t anchorValue = 0;
  std::vector<PatternPoint> points;

  // The anchor's value as the operations return it: -1 without an anchor.
  int32_t AnchorValueOrNone() const { return anchor ? int32_t{anchorValue} : -1; }
};

// The pattern of an 8-bit picture, skipping every pixel equal to
// `background` (none: no pixel is skipped). A view that is not sane, or a
// picture wider or higher than kMaxColourPatternSide, gives no anchor.
ColourPattern BuildColourPattern(const ByteRows& picture, std::optional<uint8_t> background);

// The picture of a pattern from the bytes of a BMP file, reduced to 8 bits
// as a bitmap object reduces it; false when the file does not decode or the
// picture is wider or higher than kMaxColourPatternSide.
bool LoadColourPatternPicture(std::span<const uint8_t> bmpFile, PixelImage& picture);

// The pattern of a picture given as the bytes of a BMP file, reduced to
// 8 bits as a bitmap object reduces it. A file that does not decode gives no
// anchor, and so does one too large: its size is checked before any point
// is made.
ColourPattern BuildColourPatternFromBmp(std::span<const uint8_t> bmpFile,
                                        std::optional<uint8_t> background);

}  // namespace yunfan

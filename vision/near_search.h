#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bgra_image.h"
#include "core/geometry.h"

namespace yunfan {

// Near template search in true-colour images: a picture drawn a little
// differently (smoothed edges, a glow, recompressed art, a frame the system
// stretched) is still found. It compares the 32-bit colours themselves,
// never palette entries: one step of the 256-colour palette is 32 or 64 wide
// in a channel, so a little noise moves a colour to another entry.
//
// A picture pixel is alike the image pixel under it when each of red, green
// and blue differs by at most `tolerance`; the fourth byte never takes part.
// A place counts when at most `MostUnlike(pixels, sharePercent)` of the
// picture's pixels are unlike, the whole picture lying inside the image.
// The exact search (template_search.h) is another search and stays the
// default everywhere.

inline constexpr int32_t kMostNearTolerance = 255;
inline constexpr double kMostNearSharePercent = 50.0;
inline constexpr int32_t kLeastNearScalePercent = 100;
inline constexpr int32_t kMostNearScalePercent = 200;

struct NearOptions {
  int32_t tolerance = 0;      // 0 to 255, per channel
  double sharePercent = 0.0;  // 0 to 50: the share of the picture's pixels that may be unlike
  // The sizes to look for the picture at, in percent (100 to 200), in this
  // order; at least one. At each the picture is looked for as a window
  // stretched by the system shows it (StretchedPictures).
  std::vector<int32_t> scalePercents{100};
};

struct NearMatch {
  Point place;        // the stretched picture's top-left pixel in the image
  int32_t width = 0;  // the stretched picture's size (StretchedPictures)
  int32_t height = 0;
  int64_t unlike = 0;  // how many of its pixels were unlike
  int32_t scalePercent = 100;
  friend bool operator==(const NearMatch&, const NearMatch&) = default;
};

// The most unlike pixels a place of a picture of `pixels` pixels may have:
// the share of them rounded down, a share written as a decimal counting as
// written (2.3 % of 1000 is 23).
int64_t MostUnlike(int64_t pixels, double sharePercent);

// Why the options or the picture cannot be searched near: a tolerance, share
// or scale out of range, no scale, an empty picture, or a plain picture (so
// few pixels unlike its own most common colour, within the tolerance, that a
// plain area of that colour would come within the share: it would be found
// anywhere such an area lies; checked at each scale, the most common colour
// being the lowest value of equally common ones). "" when they can.
std::string NearSearchRefusal(const BgraView& picture, const NearOptions& options);

// The picture resampled bilinearly to `percent` of its size (rounded to the
// nearest pixel, at least one), as a system stretches a program that is not
// DPI-aware. The picture itself at 100; an empty image for a percent below 1
// or above kMostNearScalePercent, or an empty picture. Pixel centres line
// up: destination pixel d samples the source at (d + 1/2) * 100 / percent -
// 1/2, clamped to the edge pixels, and each channel is rounded to the
// nearest value, all in whole numbers, so every build gives the same bytes.
// The fourth byte is 0.
BgraImage ScalePictureBilinear(const BgraView& picture, int32_t percent);

// The picture as it shows in a window the system stretched to `percent` (as
// ScalePictureBilinear stretches a whole image): one image for each
// sub-pixel phase its place in the window can give it, all of one size, the
// phase of a picture at a whole multiple of 100 / gcd(percent, 100) pixels
// first. Where the stretched pixels fall between the picture's depends on
// where the picture lies in the window: q phases a side, q the denominator
// of percent / 100 (4 at 125 and 175 %, 2 at 150 %, 1 at 200 %), and of more
// than four, four evenly spread (no place is then more than an eighth of a
// pixel from one). The stretched pixels that take part of their colour from
// around the picture are left out: the images are up to two pixels narrower
// a side than the picture scaled alone (ScalePictureBilinear).
// The picture itself at 100. None for an empty picture, a percent outside
// 100 to 200, or a picture that keeps no pixel of its own (one pixel wide at
// 200 %): the near search refuses it with the reason.
std::vector<BgraImage> StretchedPictures(const BgraView& picture, int32_t percent);

// The place with the fewest unlike pixels (a place's unlike pixels are
// those of the stretched picture's phase nearest it, as a share of its
// pixels; on a tie the earlier scale of the options, then the
// exact search's order: the bottom row first, then leftmost). std::nullopt
// when none counts, or when NearSearchRefusal gives a reason.
std::optional<NearMatch> FindNearTemplate(const BgraView& image, const BgraView& picture,
                                          const NearOptions& options);

// Every place that counts, a place overlapping a better one (as
// FindNearTemplate orders them, of any scale) dropped, whether or not that
// one is itself dropped; appended in the exact search's order of places (the
// lowest top-left pixel first, then leftmost; at one place the earlier scale
// first). Nothing when NearSearchRefusal gives a reason.
void FindAllNearTemplates(const BgraView& image, const BgraView& picture,
                          const NearOptions& options, std::vector<NearMatch>& out);

// How many of the picture's pixels are unlike the image's at `place` (the
// whole picture inside the image), for explaining a result; -1 when the
// picture does not lie inside the image or either view is empty.
int64_t UnlikePixelsAt(const BgraView& image, const BgraView& picture, Point place,
                       int32_t tolerance);

// UnlikePixelsAt of the phase of the stretched picture nearest the image
// (StretchedPictures): the fewest of them; -1 as UnlikePixelsAt, or for a
// picture the stretch keeps nothing of.
int64_t UnlikeStretchedAt(const BgraView& image, const BgraView& picture, int32_t percent,
                          Point place, int32_t tolerance);

// Obviously correct versions of the two searches, for tests and the fuzzer.
std::optional<NearMatch> FindNearTemplateReference(const BgraView& image, const BgraView& picture,
                                                   const NearOptions& options);
void FindAllNearTemplatesReference(const BgraView& image, const BgraView& picture,
                                   const NearOptions& options, std::vector<NearMatch>& out);

}  // namespace yunfan

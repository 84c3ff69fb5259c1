// The recognition object's colour pattern operations.
#include "bitmap/nearest_colour.h"
#include "core/colour.h"
#include "vision/colour_pattern.h"
#include "vision/colour_pattern_search.h"
#include "vision/image_library.h"
#include "vision/pixel_image.h"
#include "vision/pixel_image_fill.h"
#include "vision/recognition_object.h"
#include "vision/region_grab.h"

namespace yunfan {
namespace {

// The 8-bit value pixels of the background take; none for -1, which says
// "no background" whether supplied or not.
constexpr uint32_t kNoBackground = 0xFFFFFFFF;

std::optional<uint8_t> BackgroundValueOf(uint32_t backgroundColour) {
  if (backgroundColour == kNoBackground) return std::nullopt;
  return NearestPalette256Index(ColourRef(backgroundColour));
}

std::optional<uint8_t> BackgroundValueOf(std::optional<uint32_t> backgroundColour) {
  return BackgroundValueOf(backgroundColour.value_or(kNoBackground));
}

// Replaces the cached pattern by the one a supplied picture builds; an
// omitted picture keeps it.
void RebuildIfSupplied(ColourPatternCache& cache,
                       std::optional<std::span<const uint8_t>> patternImage,
                       std::optional<uint32_t> backgroundColour) {
  if (!patternImage) return;
  ColourPattern pattern =
      BuildColourPatternFromBmp(*patternImage, BackgroundValueOf(backgroundColour));
  cache.anchorValue = pattern.AnchorValueOrNone();
  cache.points = std::move(pattern.points);
}

// Replaces the cached picture by a supplied one; an empty `image` keeps it.
// False when there is no picture to search: the supplied one did not decode
// (the cache is then empty) or none was ever loaded.
bool LoadIfSupplied(PixelImage& cache, std::span<const uint8_t> image) {
  if (image.empty()) return !cache.empty();
  if (FillPixelImageFromBmp(image, cache)) return true;
  cache.clear();
  return false;
}

}  // namespace

MatchPoint 识图3类::FindColourPatternInWindow(std::optional<std::span<const uint8_t>> patternImage,
                                              WindowHandle window, int32_t left, int32_t top,
                                              int32_t width, int32_t height,
                                              std::optional<uint32_t> backgroundColour,
                                              int32_t percent, int32_t tolerance,
                                              bool fromWindow) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindColourPatternInWindow));
  SearchCaches& caches = library.Caches();
  PixelImage& image = caches.colourPatternWindowCapture;
  if (!GrabRegionForSearch({window, left, top, width, height, fromWindow}, image)) image.clear();
  ColourPatternCache& pattern = caches.colourPatternInWindow;
  RebuildIfSupplied(pattern, patternImage, backgroundColour);
  if (pattern.anchorValue == -1) return {};
  return ToMatchPoint(yunfan::SearchColourPattern(image.rows(), pattern.points, pattern.anchorValue,
                                                  tolerance, percent),
                      left, top);
}

MatchPoint 识图3类::FindColourPatternInImage(std::span<const uint8_t> image,
                                             std::optional<std::span<const uint8_t>> patternImage,
                                             std::optional<uint32_t> backgroundColour,
                                             int32_t percent, int32_t tolerance) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindColourPatternInImage));
  SearchCaches& caches = library.Caches();
  PixelImage& picture = caches.colourPatternImage;
  ColourPatternCache& pattern = caches.colourPatternInImage;
  // A picture that fails leaves the pattern as it was.
  if (!LoadIfSupplied(picture, image)) return {};
  RebuildIfSupplied(pattern, patternImage, backgroundColour);
  if (pattern.anchorValue == -1) return {};
  return ToMatchPoint(yunfan::SearchColourPattern(picture.rows(), pattern.points,
                                                  pattern.anchorValue, tolerance, percent));
}

int32_t 识图3类::FindAllColourPatternsInImage(std::vector<ListPoint>& matches,
                                              std::span<const uint8_t> image,
                                              std::optional<std::span<const uint8_t>> patternImage,
                                              std::optional<uint32_t> backgroundColour,
                                              int32_t percent, int32_t tolerance) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindAllColourPatternsInImage));
  SearchCaches& caches = library.Caches();
  PixelImage& picture = caches.allColourPatternsImage;
  ColourPatternCache& pattern = caches.allColourPatterns;
  // Failures leave `matches` as it was.
  if (!LoadIfSupplied(picture, image)) return 0;
  RebuildIfSupplied(pattern, patternImage, backgroundColour);
  if (pattern.anchorValue == -1) return 0;
  return yunfan::SearchAllColourPatterns(picture.rows(), pattern.points, pattern.anchorValue,
                                         tolerance, percent, matches);
}

int32_t 识图3类::BuildColourPattern(std::span<const uint8_t> patternImage,
                                    int32_t& backgroundColour,
                                    std::vector<PatternPoint>& pattern) const {
  pattern.clear();
  PixelImage picture;
  if (!LoadColourPatternPicture(patternImage, picture)) return -1;
  // The caller's colour becomes its value only once the picture has loaded.
  const std::optional<uint8_t> background =
      BackgroundValueOf(static_cast<uint32_t>(backgroundColour));
  if (background) backgroundColour = *background;
  ColourPattern built = yunfan::BuildColourPattern(picture.rows(), background);
  pattern = std::move(built.points);
  return built.AnchorValueOrNone();
}

MatchPoint 识图3类::SearchColourPattern(std::span<const uint8_t> pixels, int32_t width,
                                        int32_t height, std::span<const PatternPoint> pattern,
                                        int32_t anchorValue, int32_t tolerance,
                                        int32_t percent) const {
  return ToMatchPoint(
      yunfan::SearchColourPattern(PixelBytesRows(pixels, width, height).value_or(ByteRows{}),
                                  pattern, anchorValue, tolerance, percent));
}

int32_t 识图3类::SearchAllColourPatterns(std::vector<ListPoint>& matches,
                                         std::span<const uint8_t> pixels, int32_t width,
                                         int32_t height, std::span<const PatternPoint> pattern,
                                         int32_t anchorValue, int32_t tolerance,
                                         int32_t percent) const {
  return yunfan::SearchAllColourPatterns(PixelBytesRows(pixels, width, height).value_or(ByteRows{}),
                                         pattern, anchorValue, tolerance, percent, matches);
}

}  // namespace yunfan

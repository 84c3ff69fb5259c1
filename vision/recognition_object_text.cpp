// The recognition object's text style and the operations that render it.
#include <utility>

#include "bitmap/nearest_colour.h"
#include "core/colour.h"
#include "platform/text.h"
#include "vision/pixel_image.h"
#include "vision/pixel_image_fill.h"
#include "vision/recognition_object.h"
#include "vision/region_grab.h"
#include "vision/text_pattern_cache.h"
#include "vision/text_search.h"

namespace yunfan {
namespace {

// The images searched hold 8-bit pixel values, so the style's colour is brought to its nearest
// entry in the 256-colour palette before any pixel is compared with it.
uint8_t TargetValueOf(const TextStyle& style) {
  return NearestPalette256Index(ColourRef(style.colour));
}

// The pattern depends on the screen's DPI as well as on the style, so the DPI is read on each
// call. The returned pointer shares ownership, so the pattern outlives its entry in the shared
// store if a caller still holds it.
std::shared_ptr<const TextPattern> PatternOf(const TextStyle& style) {
  return SharedTextPatterns().Get(style, platform::ScreenDpiY());
}

// A picture's 8-bit image; empty when it does not decode, so nothing is
// found in it.
PixelImage ImageOf(std::span<const uint8_t> bmp) {
  PixelImage image;
  if (!FillPixelImageFromBmp(bmp, image)) image.clear();
  return image;
}

}  // namespace

// A default style rather than null: style_ always points at a style, which lets Style() and the
// searches dereference SharedStyle() without a check.
识图3类::识图3类() : style_(std::make_shared<const TextStyle>()) {}

识图3类::识图3类(const 识图3类& other) : style_(other.SharedStyle()) {}

识图3类& 识图3类::operator=(const 识图3类& other) {
  // SharedStyle() has released the other object's lock before ReplaceStyle takes this one's, so
  // the two are never held together, and a = b beside b = a on two threads cannot deadlock.
  if (this != &other) ReplaceStyle(other.SharedStyle());
  return *this;
}

// The lock covers only the copying of the pointer. The style behind it is const and lives as long
// as the copy is held, so callers read it unlocked even if a setter swaps in another.
std::shared_ptr<const TextStyle> 识图3类::SharedStyle() const {
  std::lock_guard lock(styleMutex_);
  return style_;
}

void 识图3类::ReplaceStyle(std::shared_ptr<const TextStyle> style) {
  std::lock_guard lock(styleMutex_);
  style_ = std::move(style);
}

void 识图3类::SetTextStyle(std::string_view text, uint32_t colour, int32_t fontSize, bool bold,
                           bool italic, bool underline, bool strikeOut, std::string_view fontName) {
  // The new style is complete before the lock is taken, so another thread gets the old style or
  // the new one, never a mix of their fields.
  ReplaceStyle(std::make_shared<const TextStyle>(
      StyleFromValues(text, colour, fontSize, bold, italic, underline, strikeOut, fontName)));
}

void 识图3类::SetTextStyleFromFont(std::string_view text, uint32_t colour,
                                   const FontDescription& font) {
  ReplaceStyle(std::make_shared<const TextStyle>(StyleFromFont(text, colour, font)));
}

TextStyle 识图3类::Style() const { return *SharedStyle(); }

void 识图3类::DrawTextOnWindow(WindowHandle window, int32_t x, int32_t y, bool refresh) const {
  const std::shared_ptr<const TextStyle> style = SharedStyle();
  const int32_t height = FontPixelHeight(style->fontSize, platform::ScreenDpiY());
  // Nothing to report: a window or font that cannot be used leaves the
  // screen as it was, and the platform records why.
  platform::DrawTextOnWindow(window, x, y, style->text, FontSpecOf(*style, height),
                             ColourRef(style->colour), refresh);
}

void 识图3类::BuildTextPattern(std::vector<PatternOffset>& foreground,
                               std::vector<PatternOffset>& background) const {
  const std::shared_ptr<const TextPattern> pattern = PatternOf(*SharedStyle());
  foreground = pattern->foreground;
  background = pattern->background;
}

MatchPoint 识图3类::SearchTextPattern(std::span<const uint8_t> pixels, int32_t width,
                                      int32_t height, std::span<const PatternOffset> foreground,
                                      std::span<const PatternOffset> background, int32_t tolerance,
                                      int32_t percent) const {
  // The yunfan:: is needed: inside the class the bare name finds this member. Of the style only
  // the colour counts here, since the offsets come from the caller; a pattern built before a style
  // change is searched for in the new colour. Bytes that give no rows become an empty view.
  return ToMatchPoint(yunfan::SearchTextPattern(
      PixelBytesRows(pixels, width, height).value_or(ByteRows{}), {foreground, background},
      TargetValueOf(*SharedStyle()), tolerance, percent));
}

int32_t 识图3类::SearchAllTextPatterns(std::vector<ListPoint>& matches,
                                       std::span<const uint8_t> pixels, int32_t width,
                                       int32_t height, std::span<const PatternOffset> foreground,
                                       std::span<const PatternOffset> background, int32_t tolerance,
                                       int32_t percent, int32_t backgroundPercent) const {
  return yunfan::SearchAllTextPatterns(PixelBytesRows(pixels, width, height).value_or(ByteRows{}),
                                       {foreground, background}, TargetValueOf(*SharedStyle()),
                                       tolerance, percent, backgroundPercent, matches);
}

int32_t 识图3类::SearchTextPatternExact(std::vector<ListPoint>& matches,
                                        std::span<const uint8_t> pixels, int32_t width,
                                        int32_t height, std::span<const PatternOffset> foreground,
                                        std::span<const PatternOffset> background) const {
  return yunfan::SearchTextPatternExact(PixelBytesRows(pixels, width, height).value_or(ByteRows{}),
                                        {foreground, background}, TargetValueOf(*SharedStyle()),
                                        matches);
}

MatchPoint 识图3类::FindTextInWindow(WindowHandle window, int32_t left, int32_t top, int32_t width,
                                     int32_t height, int32_t tolerance, int32_t percent,
                                     bool fromWindow) const {
  // One snapshot serves both the pattern and the target value; calling SharedStyle() twice could
  // pair one style's text with another's colour if a setter ran in between.
  const std::shared_ptr<const TextStyle> style = SharedStyle();
  PixelImage image;
  // After a failed grab the image's contents are unspecified, so nothing may read them; leaving
  // here also spares building the pattern.
  if (!GrabRegionForSearch({window, left, top, width, height, fromWindow}, image)) return {};
  const std::shared_ptr<const TextPattern> pattern = PatternOf(*style);
  return ToMatchPoint(
      yunfan::SearchTextPattern(image.rows(), *pattern, TargetValueOf(*style), tolerance, percent),
      left, top);
}

MatchPoint 识图3类::FindTextInImage(std::span<const uint8_t> image, int32_t tolerance,
                                    int32_t percent) const {
  const std::shared_ptr<const TextStyle> style = SharedStyle();
  const PixelImage picture = ImageOf(image);
  const std::shared_ptr<const TextPattern> pattern = PatternOf(*style);
  return ToMatchPoint(yunfan::SearchTextPattern(picture.rows(), *pattern, TargetValueOf(*style),
                                                tolerance, percent));
}

int32_t 识图3类::FindAllTextInImage(std::vector<ListPoint>& matches, std::span<const uint8_t> image,
                                    int32_t tolerance, int32_t percent,
                                    int32_t backgroundPercent) const {
  const std::shared_ptr<const TextStyle> style = SharedStyle();
  const PixelImage picture = ImageOf(image);
  const std::shared_ptr<const TextPattern> pattern = PatternOf(*style);
  // A picture that does not decode is still searched, as empty rows, so what `matches` then holds
  // is up to the search.
  return yunfan::SearchAllTextPatterns(picture.rows(), *pattern, TargetValueOf(*style), tolerance,
                                       percent, backgroundPercent, matches);
}

}  // namespace yunfan

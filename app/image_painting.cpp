/*
 * Paints filled rectangles and text straight into a BGRA image. Text is first rendered to a grid
 * of set and unset pixels, which is cached, and the grid is then painted pixel by pixel through
 * the rectangle fill, so both share its clipping.
 */
#include "app/image_painting.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace yunfan {

void FillArea(BgraImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint32_t rgb) {
  // Clipping comes before the casts to 32 bits below; an area wholly outside ends up with no rows
  // or no columns and paints nothing.
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, image.width);
  bottom = std::min<int64_t>(bottom, image.height);
  // Blue comes first in memory: 0x112233 is stored as 33 22 11 00.
  const uint8_t bgra[4] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb >> 16), 0};
  for (int64_t y = top; y < bottom; ++y) {
    uint8_t* row = image.row(static_cast<int32_t>(y));
    for (int64_t x = left; x < right; ++x) std::copy_n(bgra, 4, row + 4 * x);
  }
}

// Adding entries to the map does not move earlier ones, but emptying it destroys them, so finish
// with a returned grid before asking for another text.
const TextGrid& CachedTextGlyphs(std::string_view text, int32_t height) {
  static std::mutex mutex;
  static std::map<std::pair<int32_t, std::string>, TextGrid, std::less<>> rendered;
  static const TextGrid kNone;
  std::lock_guard lock(mutex);
  std::pair<int32_t, std::string> key{height, std::string(text)};
  if (auto found = rendered.find(key); found != rendered.end()) return found->second;
  // Texts are few; a bound keeps a stream of odd ones from growing the cache.
  if (rendered.size() >= 512) rendered.clear();
  const platform::FontSpec font{.face = "宋体", .height = height};
  const int32_t width =
      std::min(platform::TextCellWidth(key.second, height), platform::kMaxTextCellSide);
  auto grid = platform::RenderText(key.second, font, std::max(width, 1), height);
  // A failed rendering is stored too, as the empty grid, so it is not tried again while the entry
  // lasts.
  return rendered.emplace(std::move(key), grid ? std::move(*grid) : kNone).first->second;
}

void PaintGlyphs(BgraImage& image, const TextGrid& glyphs, int64_t left, int64_t top, uint32_t rgb,
                 int32_t maxWidth) {
  // Unset pixels leave the image as it was, and maxWidth may cut through the middle of a
  // character.
  for (int32_t y = 0; y < glyphs.height; ++y)
    for (int32_t x = 0; x < std::min(glyphs.width, maxWidth); ++x)
      if (glyphs.at(x, y)) FillArea(image, left + x, top + y, left + x + 1, top + y + 1, rgb);
}

}  // namespace yunfan

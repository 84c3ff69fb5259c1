#include "vision/text_pattern_cache.h"

#include <algorithm>
#include <optional>

#include "platform/text.h"

namespace yunfan {

std::optional<TextGrid> RenderTextCell(const TextStyle& style, int32_t dpiY) {
  const int32_t height = FontPixelHeight(style.fontSize, dpiY);
  const int32_t width = platform::TextCellWidth(style.text, height);
  if (!platform::IsRenderableCell(width, height)) return std::nullopt;
  return platform::RenderText(style.text, FontSpecOf(style, height), width, height);
}

TextPattern RenderTextPattern(const TextStyle& style, int32_t dpiY) {
  const std::optional<TextGrid> grid = RenderTextCell(style, dpiY);
  return grid ? BuildTextPattern(*grid) : TextPattern{};
}

TextPatternCache::Key TextPatternCache::KeyOf(const TextStyle& style, int32_t dpiY) {
  return {style.text,       FontPixelHeight(style.fontSize, dpiY),
          style.fontWeight, style.italic,
          style.underline,  style.strikeOut,
          style.fontName};
}

std::shared_ptr<const TextPattern> TextPatternCache::Get(const TextStyle& style, int32_t dpiY) {
  Key key = KeyOf(style, dpiY);
  {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.key == key; });
    if (found != entries_.end()) {
      std::rotate(entries_.begin(), found, found + 1);
      return entries_.front().pattern;
    }
  }
  auto pattern = std::make_shared<const TextPattern>(RenderTextPattern(style, dpiY));
  std::lock_guard lock(mutex_);
  // Another thread may have rendered the same key meanwhile: both results
  // are equal, and keeping a duplicate only costs one slot until it ages out.
  entries_.insert(entries_.begin(), Entry{std::move(key), pattern});
  if (entries_.size() > capacity_) entries_.resize(capacity_);
  return pattern;
}

TextPatternCache& SharedTextPatterns() {
  static TextPatternCache cache;
  return cache;
}

}  // namespace yunfan

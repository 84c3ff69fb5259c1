#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/text_grid.h"
#include "vision/text_pattern.h"
#include "vision/text_style.h"

namespace yunfan {

// A style's text rendered in the style's font at `dpiY` into its cell, the
// font's pixel height high and platform::TextCellWidth wide: what the text
// searches look for. std::nullopt, with the reason recorded, for a cell the
// renderer refuses or a font it cannot make.
std::optional<TextGrid> RenderTextCell(const TextStyle& style, int32_t dpiY);

// The pattern of a style's text rendered in the style's font at `dpiY`: the
// cell is the font's pixel height high and platform::TextCellWidth wide. A
// cell the renderer refuses (too large, a negative size) or a font it cannot
// make gives the empty pattern, which nothing matches.
TextPattern RenderTextPattern(const TextStyle& style, int32_t dpiY);

// The last few rendered patterns, so that a search repeated with one style
// (and a reader's characters, tried again on the next image) renders once.
// Keyed by everything the rendering reads: the text, the pixel height and
// the font; the colour plays no part. Safe to use from any thread; the
// renderer runs outside the lock.
class TextPatternCache {
 public:
  explicit TextPatternCache(std::size_t capacity = 32) : capacity_(capacity) {}

  std::shared_ptr<const TextPattern> Get(const TextStyle& style, int32_t dpiY);

 private:
  struct Key {
    std::string text;
    int32_t height = 0;
    int32_t weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string fontName;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Entry {
    Key key;
    std::shared_ptr<const TextPattern> pattern;
  };
  static Key KeyOf(const TextStyle& style, int32_t dpiY);

  std::size_t capacity_;
  std::mutex mutex_;
  std::vector<Entry> entries_;  // most recently used first
};

// The cache the recognition object's text operations share.
TextPatternCache& SharedTextPatterns();

}  // namespace yunfan

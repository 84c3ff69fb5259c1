#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vision/pixel_image.h"

namespace yunfan {

// Templates converted to 8 bits, kept by the content of their BMP bytes. A
// caller looks for a handful of pictures in turn, each passed again and
// again, so each is decoded once rather than on every search. Entries are
// found by comparing the bytes themselves, never by where they lie: a buffer
// rewritten in place with a new picture of the same size is a new template.
// The least recently used entries go first once more than kMaxEntries are
// kept or they hold more than kMaxBytes together (the last one asked for
// always stays).
class TemplateCache {
 public:
  static constexpr std::size_t kMaxEntries = 16;
  static constexpr std::size_t kMaxBytes = std::size_t{32} << 20;

  // The 8-bit image of the template `bmpFile`, decoded unless an entry holds
  // the same bytes. Empty bytes ask for the last template again. nullptr when
  // the bytes do not decode, and for empty bytes after that or before any
  // template. The image stays valid until the next call.
  const PixelImage* Get(std::span<const uint8_t> bmpFile);

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::vector<uint8_t> bmpFile;
    PixelImage image;
    std::size_t bytes() const { return bmpFile.size() + image.pixels.size(); }
  };

  const PixelImage* Find(std::span<const uint8_t> bmpFile);
  const PixelImage* Add(std::span<const uint8_t> bmpFile);
  void Evict();

  std::vector<Entry> entries_;  // the most recently used first
  bool hasLast_ = false;        // whether entries_.front() is the last template asked for
};

}  // namespace yunfan

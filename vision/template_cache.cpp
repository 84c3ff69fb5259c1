/*
 * Keeps decoded templates in one list ordered by use: a hit moves to the front, a miss is decoded
 * and inserted there, and the back is evicted.
 */
#include "vision/template_cache.h"

#include <algorithm>
#include <numeric>

#include "vision/pixel_image_fill.h"

namespace yunfan {

const PixelImage* TemplateCache::Get(std::span<const uint8_t> bmpFile) {
  if (bmpFile.empty()) return hasLast_ ? &entries_.front().image : nullptr;
  const PixelImage* image = Find(bmpFile);
  if (image == nullptr) image = Add(bmpFile);
  // A failed decode clears this although older entries remain, so a following request with empty
  // bytes gets nullptr, not an earlier template.
  hasLast_ = image != nullptr;
  return image;
}

const PixelImage* TemplateCache::Find(std::span<const uint8_t> bmpFile) {
  const auto hit = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return std::ranges::equal(entry.bmpFile, bmpFile); });
  if (hit == entries_.end()) return nullptr;
  // With A, B, C and a hit on C, the order becomes C, A, B.
  std::rotate(entries_.begin(), hit, hit + 1);
  return &entries_.front().image;
}

const PixelImage* TemplateCache::Add(std::span<const uint8_t> bmpFile) {
  Entry entry;
  if (!FillPixelImageFromBmp(bmpFile, entry.image)) return nullptr;
  entry.bmpFile.assign(bmpFile.begin(), bmpFile.end());
  entries_.insert(entries_.begin(), std::move(entry));
  Evict();
  return &entries_.front().image;
}

void TemplateCache::Evict() {
  std::size_t bytes =
      std::accumulate(entries_.begin(), entries_.end(), std::size_t{0},
                      [](std::size_t sum, const Entry& e) { return sum + e.bytes(); });
  // The newest entry survives even when it alone exceeds kMaxBytes, so Add can return its address.
  while (entries_.size() > 1 && (entries_.size() > kMaxEntries || bytes > kMaxBytes)) {
    bytes -= entries_.back().bytes();
    entries_.pop_back();
  }
}

}  // namespace yunfan

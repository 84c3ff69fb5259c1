#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "vision/byte_rows.h"

namespace yunfan::testing_support {

// 8-bit pixel bytes as the searches take them: bottom row first, rows padded
// to 4 bytes, the buffer exactly as long as that, so that any read past it
// is caught by the address sanitizer. Pixels are addressed top down.
class PixelBytes {
 public:
  PixelBytes(int32_t width, int32_t height, uint8_t fill, uint8_t padding)
      : width_(width),
        height_(height),
        stride_((width + 3) / 4 * 4),
        bytes_(static_cast<std::size_t>(stride_) * height, padding) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) at(x, y) = fill;
  }

  uint8_t& at(int32_t x, int32_t y) {
    return bytes_[static_cast<std::size_t>(height_ - 1 - y) * stride_ + x];
  }
  bool Holds(int64_t x, int64_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

  // Sets pixel (x, y) where the image has one, so that a pattern drawn over
  // the edge keeps what lies inside.
  void Put(int64_t x, int64_t y, uint8_t value) {
    if (Holds(x, y)) at(static_cast<int32_t>(x), static_cast<int32_t>(y)) = value;
  }

  void FillRandom(std::mt19937& random, const std::vector<uint8_t>& values) {
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) at(x, y) = values[pick(random)];
  }

  ByteRows rows() const { return {bytes_.data(), stride_, width_, height_}; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  int32_t width_, height_, stride_;
  std::vector<uint8_t> bytes_;
};

inline int32_t Between(std::mt19937& random, int32_t low, int32_t high) {
  return std::uniform_int_distribution<int32_t>(low, high)(random);
}

// Random images with copies of a random pattern planted in them, on which a
// fast search is compared with its plain reference.
struct PlantedImages {
  const char* what;
  uint32_t seeds;  // one image a seed, from 1
  int32_t minWidth, maxWidth, minHeight, maxHeight;
  std::vector<std::vector<uint8_t>> groundValues;  // one group a seed, in turn
  std::vector<uint8_t> patternValues;              // where the pattern takes others
  int32_t patternWidth, patternHeight;             // at most
  int32_t minCopies, maxCopies;
  int32_t margin;  // how far past an edge a copy may start
  int32_t checks;  // of each image
};

// For each seed: an image of the seed's ground values, the pattern
// `makePattern(random, ground)` gives (none: the seed is passed over), its
// copies stamped, and `check(image, pattern, random)` called `checks` times.
template <typename Image, typename MakePattern, typename Check>
void ForEachPlantedImage(const PlantedImages& shape, const MakePattern& makePattern,
                         const Check& check) {
  for (uint32_t seed = 1; seed <= shape.seeds; ++seed) {
    SCOPED_TRACE(std::string(shape.what) + ", seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<uint8_t>& ground = shape.groundValues[seed % shape.groundValues.size()];
    Image image(Between(random, shape.minWidth, shape.maxWidth),
                Between(random, shape.minHeight, shape.maxHeight));
    image.FillRandom(random, ground);
    const auto pattern = makePattern(random, ground);
    if (!pattern) continue;
    for (int32_t copies = Between(random, shape.minCopies, shape.maxCopies); copies > 0; --copies)
      image.Stamp(*pattern, Between(random, -shape.margin, image.width() - 1 + shape.margin),
                  Between(random, -shape.margin, image.height() - 1 + shape.margin));
    for (int32_t round = 0; round < shape.checks; ++round) check(image, *pattern, random);
  }
}

}  // namespace yunfan::testing_support

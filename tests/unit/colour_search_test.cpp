#include "vision/colour_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "tests/support/pixel_bytes.h"

namespace yunfan {
namespace colour_search_test {

using testing_support::Between;

// Stored rows in a buffer of exactly height * stride bytes, padding included.
struct StoredRows {
  std::vector<uint8_t> bytes;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;

  ByteRows rows() const { return {bytes.data(), stride, width, height}; }
};

StoredRows RandomRows(std::mt19937& random, int32_t width, int32_t height, int32_t stride,
                      int32_t valueCount) {
  StoredRows image{std::vector<uint8_t>(static_cast<std::size_t>(stride) * height), stride, width,
                   height};
  std::uniform_int_distribution<int32_t> value(0, valueCount - 1);
  for (uint8_t& byte : image.bytes) byte = static_cast<uint8_t>(100 + value(random) * 3);
  return image;
}

// Every hit from `start` on, each search going on after the last hit.
template <typename Search>
std::vector<int64_t> HitsFrom(const StoredRows& image, int64_t start, uint8_t value,
                              int32_t tolerance, Search search) {
  std::vector<int64_t> hits;
  // More hits than bytes means a search that does not go forward.
  for (auto hit = search(image.rows(), start, value, tolerance);
       hit && hits.size() <= image.bytes.size();
       hit = search(image.rows(), *hit + 1, value, tolerance))
    hits.push_back(*hit);
  return hits;
}

TEST(ColourSearch, AgreesWithReferenceOnRandomRows) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const int32_t width = Between(random, 1, 70);
    const int32_t stride = Between(random, 0, 1) == 0 ? width : (width + 3) / 4 * 4 + 4;
    // The padding holds values as likely to match as the pixels'.
    const StoredRows image =
        RandomRows(random, width, Between(random, 1, 12), stride, Between(random, 1, 30));
    const uint8_t value = static_cast<uint8_t>(100 + Between(random, -2, 60));
    const int32_t tolerances[] = {-1, 0, 0, 1, 2, 7, 255, 300};
    const int32_t tolerance = tolerances[seed % 8];
    const int64_t start = Between(random, -3, static_cast<int32_t>(image.bytes.size()) + 2);
    EXPECT_EQ(HitsFrom(image, start, value, tolerance, FindPixelNear),
              HitsFrom(image, start, value, tolerance, FindPixelNearReference));
  }
}

TEST(ColourSearch, PaddingIsNeverAHit) {
  StoredRows image{std::vector<uint8_t>(12, 9), 4, 3, 3};
  image.bytes[4 + 1] = 5;
  for (int32_t tolerance : {0, 3}) {
    SCOPED_TRACE(tolerance);
    EXPECT_EQ(FindPixelNear(image.rows(), 0, 5, tolerance), 5);
    EXPECT_EQ(FindPixelNear(image.rows(), 3, 5, tolerance), 5);  // starting in padding
    EXPECT_EQ(FindPixelNear(image.rows(), 6, 5, tolerance), std::nullopt);
  }
  image.bytes[4 + 1] = 9;
  image.bytes[3] = image.bytes[7] = image.bytes[11] = 5;
  EXPECT_EQ(FindPixelNear(image.rows(), 0, 5, 0), std::nullopt);
  EXPECT_EQ(FindPixelNear(image.rows(), 0, 6, 1), std::nullopt);
}

TEST(ColourSearch, StartAndToleranceAtTheirLimits) {
  StoredRows image{{10, 20, 30, 0, 40, 50, 60, 0}, 4, 3, 2};
  struct Case {
    int64_t start;
    uint8_t value;
    int32_t tolerance;
    std::optional<int64_t> hit;
  };
  const Case cases[] = {
      {std::numeric_limits<int64_t>::min(), 10, 0, 0},
      {-1, 60, 0, 6},
      {7, 60, 0, std::nullopt},
      {8, 10, 255, std::nullopt},
      {std::numeric_limits<int64_t>::max(), 10, 255, std::nullopt},
      {1, 0, std::numeric_limits<int32_t>::max(), 1},
      {0, 45, 5, 4},
      {0, 45, 4, std::nullopt},
      {0, 10, -1, std::nullopt},
      {0, 255, 195, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << int{c.value} << " " << c.tolerance);
    EXPECT_EQ(FindPixelNear(image.rows(), c.start, c.value, c.tolerance), c.hit);
    EXPECT_EQ(FindPixelNearReference(image.rows(), c.start, c.value, c.tolerance), c.hit);
  }
}

TEST(ColourSearch, BadViewsFindNothing) {
  const std::vector<uint8_t> bytes(16, 1);
  const ByteRows views[] = {
      {nullptr, 4, 4, 4},       {bytes.data(), 3, 4, 4}, {bytes.data(), 4, -4, 4},
      {bytes.data(), 4, 4, -4}, {bytes.data(), 4, 0, 4}, {bytes.data(), 0, 0, 0},
  };
  for (const ByteRows& view : views) {
    EXPECT_EQ(FindPixelNear(view, 0, 1, 255), std::nullopt);
    EXPECT_EQ(FindPixelNearReference(view, 0, 1, 255), std::nullopt);
  }
}

}  // namespace
}  // namespace yunfan

/*
 * Pins down the byte searches with hand-worked tables, then with 2000 seeded random strings. The
 * fast functions and their plain Reference versions are held to the same expected positions in the
 * tables, which makes the references fit to judge the random cases. Positions are counted from
 * one, and -1 means not found. BytesMatch has no reference here and is checked by its own table
 * and by matching a piece with itself.
 */
#include "vision/byte_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/pixel_bytes.h"

namespace yunfan {
namespace byte_search_test {

using testing_support::Between;

using Bytes = std::vector<uint8_t>;
// The extreme values make the distance between a byte and the wanted value exceed 32 bits, so a
// search that subtracts in int32_t would fail these cases.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

TEST(ByteSearch, FindByteNearCases) {
  struct Case {
    Bytes bytes;
    int32_t value, tolerance;
    int64_t start, position;
  };
  // A byte matches when its distance from the value is at most the tolerance; the value itself
  // need not be a byte. For 300 with tolerance 270 the distances are 290, 280 and 270, so the
  // third byte is found. Starts below one count as one, and a negative tolerance matches nothing.
  const Case cases[] = {
      {{10, 20, 30}, 21, 1, 1, 2},
      {{10, 20, 30}, 21, 1, 3, -1},
      {{10, 20, 30}, 21, 0, 1, -1},
      {{10, 20, 30}, 20, 0, -7, 2},
      {{10, 20, 30}, 20, 0, 0, 2},
      {{10, 20, 30}, 30, 0, 4, -1},
      {{10, 20, 30}, 10, -1, 1, -1},
      {{10, 20, 30}, 300, 270, 1, 3},
      {{10, 20, 30}, -5, 15, 1, 1},
      {{10, 20, 30}, kIntMin, kIntMax, 1, -1},
      {{0, 255}, kIntMax, kIntMax - 1, 1, 2},
      {{0, 255}, kIntMin, kIntMax, 1, -1},  // 2^31 away: just out of reach
      {{0, 255}, kIntMin + 1, kIntMax, 1, 1},
      {{}, 0, 255, 1, -1},
      {{10, 20, 30}, 20, 0, std::numeric_limits<int64_t>::max(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.tolerance << " " << c.start);
    EXPECT_EQ(FindByteNear(c.bytes, c.value, c.tolerance, c.start), c.position);
    EXPECT_EQ(FindByteNearReference(c.bytes, c.value, c.tolerance, c.start), c.position);
  }
}

TEST(ByteSearch, FindBytesNearCases) {
  struct Case {
    const char* name;
    Bytes haystack, needle;
    int64_t start;
    int32_t wildcard, tolerance;
    int64_t position;
  };
  // A needle byte equal to the wildcard matches anything, even with a negative tolerance, and a
  // wildcard of -1 equals no byte and so turns the feature off. Needle {19, 31} with tolerance 1
  // fits 20 and 30, hence position 2. An empty needle is never found.
  const Case cases[] = {
      {"wildcard in the middle", {1, 7, 5, 9}, {7, 200, 9}, 1, 200, 0, 2},
      {"no wildcard", {1, 7, 5, 9}, {7, 200, 9}, 1, -1, 0, -1},
      {"wildcard first", {4, 4, 8, 6, 8, 7}, {0, 8, 7}, 1, 0, 0, 4},
      {"all wildcards", {1, 2, 3}, {5, 5}, 2, 5, -1, 2},
      {"all wildcards past the end", {1, 2, 3}, {5, 5}, 3, 5, 0, -1},
      {"tolerance", {10, 20, 30, 40}, {19, 31}, 1, -1, 1, 2},
      {"tolerance too small", {10, 20, 30, 40}, {18, 31}, 1, -1, 1, -1},
      {"negative tolerance leaves wildcards only", {3, 4}, {9, 4}, 1, 9, -1, -1},
      {"exact, from a start", {1, 2, 1, 2, 1, 2}, {1, 2}, 2, -1, 0, 3},
      {"exact at the very end", {1, 2, 3}, {2, 3}, 1, -1, 0, 2},
      {"start past the last place", {1, 2, 3}, {2, 3}, 3, -1, 0, -1},
      {"start below one", {1, 2, 3}, {1}, -9, -1, 0, 1},
      {"needle as long as the haystack", {1, 2, 3}, {1, 2, 3}, 1, -1, 0, 1},
      {"needle longer than the haystack", {1, 2}, {1, 2, 3}, 1, 3, 255, -1},
      {"empty needle", {1, 2}, {}, 1, -1, 0, -1},
      {"empty haystack", {}, {1}, 1, 1, 0, -1},
      {"huge tolerance", {0, 255}, {255, 0}, 1, -1, kIntMax, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindBytesNear(c.haystack, c.needle, c.start, c.wildcard, c.tolerance), c.position);
    EXPECT_EQ(FindBytesNearReference(c.haystack, c.needle, c.start, c.wildcard, c.tolerance),
              c.position);
  }
}

TEST(ByteSearch, BytesMatchCases) {
  struct Case {
    Bytes first, second;
    int32_t wildcard, tolerance;
    bool match;
  };
  // Lengths must agree whatever the tolerance, yet two empty strings do match, unlike an empty
  // needle in a search. In the second and third cases 9 and 2 are 7 apart, so tolerance 7 passes
  // and 6 fails.
  const Case cases[] = {
      {{1, 2, 3}, {1, 9, 3}, 9, 0, true},
      {{1, 2, 3}, {1, 9, 3}, -1, 7, true},
      {{1, 2, 3}, {1, 9, 3}, -1, 6, false},
      {{1, 9, 3}, {1, 2, 3}, 9, 0, false},  // only the second string's wildcards count
      {{1, 2, 3}, {1, 2}, -1, 255, false},
      {{}, {}, -1, 0, true},
      {{1}, {1}, -1, -1, false},
      {{1}, {9}, 9, -1, true},
      {{0}, {255}, -1, kIntMax, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BytesMatch(c.first, c.second, c.wildcard, c.tolerance), c.match);
}

TEST(ByteSearch, AgreesWithReferenceOnRandomStrings) {
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE(seed);
    // Seeding with the loop counter lets a failure be repeated from the seed in the trace.
    std::mt19937 random(seed);
    const int32_t valueCount = Between(random, 1, 12);
    auto randomBytes = [&](int32_t size) {
      Bytes bytes(static_cast<std::size_t>(size));
      // Values lie two apart, so between two strings tolerance 1 accepts no more than 0 does, and
      // 2 reaches the next value. The single value searched for may be odd and fall between two of
      // them.
      for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(50 + 2 * Between(random, 0, valueCount - 1));
      return bytes;
    };
    const Bytes haystack = randomBytes(Between(random, 0, 80));
    const Bytes needle = randomBytes(Between(random, 0, 4));
    const int32_t tolerances[] = {-1, 0, 0, 1, 2, 3, 40};
    const int32_t tolerance = tolerances[seed % 7];
    // Every third seed has no wildcard. Otherwise the range goes one step past the values drawn,
    // so some wildcards occur in neither string.
    const int32_t wildcard = seed % 3 == 0 ? -1 : 50 + 2 * Between(random, 0, valueCount);
    const int64_t start = Between(random, -1, static_cast<int32_t>(haystack.size()) + 1);
    const int32_t value = 50 + Between(random, -3, 2 * valueCount);

    EXPECT_EQ(FindByteNear(haystack, value, tolerance, start),
              FindByteNearReference(haystack, value, tolerance, start));
    EXPECT_EQ(FindBytesNear(haystack, needle, start, wildcard, tolerance),
              FindBytesNearReference(haystack, needle, start, wildcard, tolerance));
    if (!needle.empty()) {
      // A piece of the haystack is found at or before where it was taken.
      const auto at = static_cast<std::size_t>(Between(
          random, 0,
          std::max<int32_t>(
              static_cast<int32_t>(haystack.size()) - static_cast<int32_t>(needle.size()), 0)));
      // The haystack can be shorter than the needle, whose length alone is used here; the clamped
      // offset is then 0 and no piece can be taken.
      if (at + needle.size() <= haystack.size()) {
        const std::span<const uint8_t> piece(haystack.data() + at, needle.size());
        const int64_t found = FindBytesNear(haystack, piece, 1, -1, 0);
        EXPECT_EQ(found, FindBytesNearReference(haystack, piece, 1, -1, 0));
        EXPECT_GE(found, 1);
        // Few distinct values make repeats common, so the piece may turn up earlier than its
        // origin. The added one turns the offset into a position.
        EXPECT_LE(found, static_cast<int64_t>(at) + 1);
        EXPECT_TRUE(BytesMatch(piece, piece, wildcard, 0));
      }
    }
  }
}

}  // namespace
}  // namespace yunfan

/*
 * Holds the embedded button bitmaps to a table of known sizes, first as raw BMP bytes, then as
 * images decoded by 新位图操作类. The header tests read fields at fixed offsets through the
 * little-endian helpers. The last two tests reduce the pictures to 8 bits with ReduceAllTo8Bits()
 * and scan them by brute force, so that a search for one button cannot succeed inside another or
 * on a plain background. The tests share only the constant table, so they can run in any order.
 */
#include "bot/button_templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bitmap/bitmap_object.h"

namespace yunfan {
namespace button_templates_test {

using Picture = std::span<const uint8_t> (*)();

// The picture is held as a function, not as its bytes, so the table can be constexpr and the list
// test can compare addresses. The length is that of the whole file, headers included.
struct ExpectedPicture {
  std::string_view name;
  Picture bytes;
  int32_t width, height;
  uint16_t bits;
  std::size_t length;
};

// In the order AllButtonTemplates() lists them.
constexpr ExpectedPicture kExpected[] = {
    {"HintTemplate", HintTemplate, 43, 22, 24, 2958},
    {"NoGrabTemplate", NoGrabTemplate, 42, 21, 24, 2742},
    {"ChangeTableTemplate", ChangeTableTemplate, 49, 21, 24, 3162},
    {"ContinueTemplate", ContinueTemplate, 46, 22, 24, 3134},
    {"ShowCardsTemplate", ShowCardsTemplate, 43, 21, 24, 2826},
    {"GrabBankerTemplate", GrabBankerTemplate, 42, 24, 24, 3126},
    {"Chip7Template", Chip7Template, 31, 18, 24, 1782},
    {"QuickJoinTemplate", QuickJoinTemplate, 74, 16, 24, 3638},
    {"Chip14Template", Chip14Template, 29, 17, 24, 1550},
    {"Chip29Template", Chip29Template, 32, 19, 24, 1878},
    {"Chip59Template", Chip59Template, 27, 18, 24, 1566},
    {"SlamCardsTemplate", SlamCardsTemplate, 80, 20, 32, 6454},
    {"ShowCardsAltTemplate", ShowCardsAltTemplate, 43, 23, 32, 4010},
    {"TongbiSlamCardsTemplate", TongbiSlamCardsTemplate, 98, 20, 24, 5974},
    {"TongbiContinueTemplate", TongbiContinueTemplate, 48, 18, 24, 2646},
};

// Neither this nor U32At checks bounds, so callers must first know that the span reaches past the
// last byte read.
uint16_t U16At(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t U32At(std::span<const uint8_t> bytes, std::size_t at) {
  // The top byte is cast before its shift because a value of 128 or more, promoted to int, would
  // run into the sign bit. The lower three bytes fit in an int as they are.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// BMP heights are signed, and a positive one means rows stored bottom-up, so comparing with a
// positive expected height also pins the row order.
int32_t I32At(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<int32_t>(U32At(bytes, at));
}

uint32_t StrideOf(const ExpectedPicture& picture) {
  // Rows are rounded up to whole 32-bit words. A row of 43 pixels at 24 bits has 1032 bits, which
  // becomes 33 words or 132 bytes; 22 such rows plus 54 header bytes give the 2958 in the table.
  return static_cast<uint32_t>((picture.width * picture.bits + 31) / 32 * 4);
}

TEST(ButtonTemplatesTest, ListHoldsEachPictureOnceInOrder) {
  const std::span<const NamedTemplate> all = AllButtonTemplates();
  // This must stop the test on failure, since the loop below indexes the table by the list's size.
  ASSERT_EQ(all.size(), std::size(kExpected));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(kExpected[i].name);
    EXPECT_EQ(all[i].name, kExpected[i].name);
    const std::span<const uint8_t> own = kExpected[i].bytes();
    // Comparing addresses shows that the list refers to the same storage as the accessor, not to
    // an equal copy.
    EXPECT_EQ(all[i].bytes.data(), own.data());
    EXPECT_EQ(all[i].bytes.size(), own.size());
  }
}

TEST(ButtonTemplatesTest, EveryHeaderFieldIsExact) {
  for (const ExpectedPicture& expected : kExpected) {
    SCOPED_TRACE(expected.name);
    const std::span<const uint8_t> file = expected.bytes();
    // The reads below go up to byte 53 without checks, so a wrong length has to end the test here.
    ASSERT_EQ(file.size(), expected.length);
    const uint32_t stride = StrideOf(expected);
    const uint32_t pixelBytes = static_cast<uint32_t>(expected.height) * stride;
    // This checks the table against itself: 80 x 20 at 32 bits is 6400 pixel bytes, and 54 more
    // make 6454.
    ASSERT_EQ(54 + pixelBytes, expected.length);

    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32At(file, 2), expected.length);
    EXPECT_EQ(U16At(file, 6), 0);
    EXPECT_EQ(U16At(file, 8), 0);
    // Pixels start right after the 14-byte file header and the 40-byte info header, with no
    // palette between them.
    EXPECT_EQ(U32At(file, 10), 54u);
    EXPECT_EQ(U32At(file, 14), 40u);
    EXPECT_EQ(I32At(file, 18), expected.width);
    EXPECT_EQ(I32At(file, 22), expected.height);
    EXPECT_EQ(U16At(file, 26), 1);
    EXPECT_EQ(U16At(file, 28), expected.bits);
    EXPECT_EQ(U32At(file, 30), 0u);
    // The image size field may be zero for uncompressed bitmaps. The 32-bit pictures leave it so,
    // while the 24-bit ones fill it in.
    EXPECT_EQ(U32At(file, 34), expected.bits == 24 ? pixelBytes : 0u);
    // 3780 pixels per metre is about 96 dots per inch.
    EXPECT_EQ(I32At(file, 38), 3780);
    EXPECT_EQ(I32At(file, 42), 3780);
    EXPECT_EQ(U32At(file, 46), 0u);
    EXPECT_EQ(U32At(file, 50), 0u);
  }
}

TEST(ButtonTemplatesTest, ThirtyTwoBitPicturesAreOpaque) {
  for (const ExpectedPicture& expected : kExpected) {
    if (expected.bits != 32) continue;
    SCOPED_TRACE(expected.name);
    const std::span<const uint8_t> pixels = expected.bytes().subspan(54);
    // Rows of four-byte pixels need no padding, so every fourth byte from the third index on is an
    // alpha value, across row ends too.
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4)
      ASSERT_EQ(pixels[alpha], 255) << "byte " << alpha;
  }
}

TEST(ButtonTemplatesTest, EveryPictureDecodesToItsSize) {
  for (const ExpectedPicture& expected : kExpected) {
    SCOPED_TRACE(expected.name);
    新位图操作类 image;
    ASSERT_TRUE(image.LoadFromBmpBytes(expected.bytes()));
    EXPECT_EQ(image.GetWidth(), expected.width);
    EXPECT_EQ(image.GetHeight(), expected.height);
  }
}

// A picture as the searches see it: one palette index a pixel, rows bottom-up,
// each row padded to four bytes.
struct IndexedPicture {
  std::string_view name;
  int32_t width = 0, height = 0, stride = 0;
  std::vector<uint8_t> indices;

  uint8_t At(int32_t x, int32_t row) const {
    return indices[static_cast<std::size_t>(row * stride + x)];
  }
};

// Failures are added by hand because the fatal ASSERT macros need a function returning void. A
// picture that fails is left out, so callers that need the full set must check the size.
std::vector<IndexedPicture> ReduceAllTo8Bits() {
  std::vector<IndexedPicture> pictures;
  for (const ExpectedPicture& expected : kExpected) {
    新位图操作类 image;
    if (!image.LoadFromBmpBytes(expected.bytes()) || !image.ConvertDepth(8)) {
      ADD_FAILURE() << expected.name << " does not reduce to 8 bits";
      continue;
    }
    IndexedPicture picture{expected.name, image.GetWidth(), image.GetHeight(), image.GetRowStride(),
                           image.GetPixelBytes()};
    // At() indexes without a check, so the buffer must be exactly stride times height.
    if (picture.indices.size() != static_cast<std::size_t>(picture.stride * picture.height)) {
      ADD_FAILURE() << expected.name << " has " << picture.indices.size() << " pixel bytes";
      continue;
    }
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

// The window must lie wholly inside the haystack; PlacesFound() keeps to that through its loop
// bounds.
bool MatchesAt(const IndexedPicture& needle, const IndexedPicture& haystack, int32_t left,
               int32_t bottom) {
  for (int32_t row = 0; row < needle.height; ++row)
    for (int32_t x = 0; x < needle.width; ++x)
      if (needle.At(x, row) != haystack.At(left + x, bottom + row)) return false;
  return true;
}

// Every place where `needle` equals a window of `haystack`, as "x,row" in
// stored (bottom-up) rows; the plain scan is the reference any search agrees with.
std::vector<std::string> PlacesFound(const IndexedPicture& needle, const IndexedPicture& haystack) {
  std::vector<std::string> places;
  // The bounds include the last place that fits: a 43 x 22 needle in a 46 x 22 haystack is tried
  // at one row and four columns. A needle that is too large gets no tries.
  for (int32_t bottom = 0; bottom + needle.height <= haystack.height; ++bottom)
    for (int32_t left = 0; left + needle.width <= haystack.width; ++left)
      if (MatchesAt(needle, haystack, left, bottom))
        places.push_back(std::to_string(left) + "," + std::to_string(bottom));
  return places;
}

// Equal colours stay equal after the reduction, so distinct at 8 bits also
// means distinct in full colour.
TEST(ButtonTemplatesTest, NoPictureIsFoundInsideAnotherAt8Bits) {
  const std::vector<IndexedPicture> pictures = ReduceAllTo8Bits();
  ASSERT_EQ(pictures.size(), std::size(kExpected));
  // Counting the pairs keeps the test from passing merely because the size filter skipped nearly
  // everything.
  int comparedPairs = 0;
  for (const IndexedPicture& needle : pictures) {
    for (const IndexedPicture& haystack : pictures) {
      if (&needle == &haystack || needle.width > haystack.width || needle.height > haystack.height)
        continue;
      ++comparedPairs;
      const std::vector<std::string> places = PlacesFound(needle, haystack);
      // The streamed message is evaluated only when the expectation fails, so front() is never
      // called on an empty list.
      EXPECT_TRUE(places.empty()) << needle.name << " is found in " << haystack.name << " at "
                                  << places.front();
    }
  }
  // The sizes overlap enough that most pairs are really searched.
  EXPECT_GT(comparedPairs, 50);
}

TEST(ButtonTemplatesTest, NoPictureIsFoundOnAFlatBackground) {
  // A single-colour image matches exactly the pictures of that one colour.
  for (const IndexedPicture& picture : ReduceAllTo8Bits()) {
    std::set<uint8_t> colours;
    for (int32_t row = 0; row < picture.height; ++row)
      for (int32_t x = 0; x < picture.width; ++x) colours.insert(picture.At(x, row));
    EXPECT_GT(colours.size(), 1u) << picture.name;
  }
}

}  // namespace
}  // namespace yunfan

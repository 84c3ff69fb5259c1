#include "vision/template_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "tests/support/pixel_bytes.h"

namespace yunfan {
namespace template_search_test {

// An 8-bit image in a buffer of exactly height * stride bytes, so that any
// read past it is caught by the address sanitizer. Pixels are addressed top
// down, as positions are reported; the padding holds `padding`.
class Picture {
 public:
  Picture(int32_t width, int32_t height, int32_t stride, uint8_t padding = 0)
      : width_(width),
        height_(height),
        stride_(stride),
        bytes_(static_cast<std::size_t>(stride) * height, padding) {
    Fill(0);
  }
  Picture(int32_t width, int32_t height) : Picture(width, height, (width + 3) / 4 * 4) {}

  uint8_t& at(int32_t x, int32_t y) { return bytes_[IndexOf(x, y)]; }
  uint8_t at(int32_t x, int32_t y) const { return bytes_[IndexOf(x, y)]; }

  void Fill(uint8_t value) {
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) at(x, y) = value;
  }

  void FillRandom(std::mt19937& random, int32_t valueCount) {
    std::uniform_int_distribution<int32_t> value(0, valueCount - 1);
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) at(x, y) = static_cast<uint8_t>(value(random) * 37);
  }

  Picture Cut(int32_t x0, int32_t y0, int32_t width, int32_t height, int32_t stride,
              uint8_t padding) const {
    Picture part(width, height, stride, padding);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) part.at(x, y) = at(x0 + x, y0 + y);
    return part;
  }

  void Paste(const Picture& part, int32_t x0, int32_t y0) {
    for (int32_t y = 0; y < part.height_; ++y)
      for (int32_t x = 0; x < part.width_; ++x) at(x0 + x, y0 + y) = part.at(x, y);
  }

  ByteRows rows() const { return {bytes_.data(), stride_, width_, height_}; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  std::size_t IndexOf(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(height_ - 1 - y) * stride_ + x;
  }

  int32_t width_;
  int32_t height_;
  int32_t stride_;
  std::vector<uint8_t> bytes_;
};

std::vector<Point> AllOf(const Picture& image, const Picture& templ) {
  std::vector<Point> found;
  FindAllTemplates(image.rows(), templ.rows(), found);
  return found;
}

std::vector<Point> AllByReference(const Picture& image, const Picture& templ) {
  std::vector<Point> found;
  FindAllTemplatesReference(image.rows(), templ.rows(), found);
  return found;
}

// Both searches agree with the plain nested loops on this pair.
void ExpectAgreesWithReference(const Picture& image, const Picture& templ) {
  const std::vector<Point> expected = AllByReference(image, templ);
  EXPECT_EQ(AllOf(image, templ), expected);
  const std::optional<Point> first = FindFirstTemplate(image.rows(), templ.rows());
  if (expected.empty()) {
    EXPECT_FALSE(first.has_value());
  } else {
    EXPECT_EQ(first, expected.front());
  }
  EXPECT_EQ(FindFirstTemplateReference(image.rows(), templ.rows()), first);
}

using testing_support::Between;

// Stride as stored (a multiple of 4), or exactly the width so that nothing
// lies after the last pixel of the buffer.
int32_t SomeStride(std::mt19937& random, int32_t width) {
  return Between(random, 0, 2) == 0 ? width : (width + 3) / 4 * 4 + 4 * Between(random, 0, 1);
}

void AgreesOnRandomCutsAndPlantedCopies() {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const int32_t width = Between(random, 1, 90);
    const int32_t height = Between(random, 1, 30);
    // Padding of a value the pixels have too: a search that read it would
    // find places that are not there.
    const uint8_t padding = seed % 2 == 0 ? 0 : 37;
    Picture image(width, height, SomeStride(random, width), padding);
    // Few values make flat stretches and many chance matches; more values
    // make the anchors rare.
    const int32_t valueCounts[] = {1, 2, 3, 5, 200};
    image.FillRandom(random, valueCounts[seed % 5]);

    const int32_t tw = Between(random, 1, std::min(width, 12));
    const int32_t th = Between(random, 1, std::min(height, 6));
    const Picture templ = image.Cut(Between(random, 0, width - tw), Between(random, 0, height - th),
                                    tw, th, SomeStride(random, tw), padding);
    for (int32_t copies = Between(random, 0, 4); copies > 0; --copies)
      image.Paste(templ, Between(random, 0, width - tw), Between(random, 0, height - th));
    ExpectAgreesWithReference(image, templ);
  }
}

void AgreesOnLowEntropyImages() {
  // Wide enough for steps of 64 places, blocks of 16 and an overlapping
  // last block; the padding holds a pixel value.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const int32_t width = Between(random, 100, 260);
    Picture image(width, 60, SomeStride(random, width), 37);
    image.FillRandom(random, 2 + static_cast<int32_t>(seed % 2));
    const int32_t tw = Between(random, 2, 8);
    const int32_t th = Between(random, 1, 4);
    const Picture templ =
        image.Cut(Between(random, 0, width - tw), Between(random, 0, 60 - th), tw, th, tw, 0);
    ExpectAgreesWithReference(image, templ);
  }
}

// Turns the searches' wide vectors off for its lifetime.
class WithoutWideVectors {
 public:
  WithoutWideVectors() { AllowWideVectorsInTemplateSearch(false); }
  ~WithoutWideVectors() { AllowWideVectorsInTemplateSearch(true); }
  WithoutWideVectors(const WithoutWideVectors&) = delete;
  WithoutWideVectors& operator=(const WithoutWideVectors&) = delete;
};

TEST(TemplateSearch, AgreesWithReferenceOnRandomCutsAndPlantedCopies) {
  AgreesOnRandomCutsAndPlantedCopies();
}

TEST(TemplateSearch, AgreesWithReferenceOnLowEntropyImages) { AgreesOnLowEntropyImages(); }

// Processors without wide vectors take other code; on those with them the
// same cases run through it too.
TEST(TemplateSearch, AgreesWithReferenceWithoutWideVectors) {
  const WithoutWideVectors narrow;
  AgreesOnRandomCutsAndPlantedCopies();
  AgreesOnLowEntropyImages();
}

// The places of all rows are walked as one run of bytes, the end of one
// stored row followed by the start of the next: a copy cut there, its left
// part ending a row and its right part starting the row above, lines up
// in memory like a match, and must not count as one.
TEST(TemplateSearch, CopyWrappedAroundTheRowEndIsNoMatch) {
  std::mt19937 random(5);
  Picture templ(6, 2);
  templ.FillRandom(random, 200);
  for (const bool wide : {true, false}) {
    std::optional<WithoutWideVectors> narrow;
    if (!wide) narrow.emplace();
    for (const int32_t width : {70, 150}) {
      for (int32_t x = width - 5; x < width; ++x) {
        SCOPED_TRACE(testing::Message() << "wide " << wide << ", width " << width << ", x " << x);
        Picture image(width, 9, width);  // no padding between the rows
        image.FillRandom(random, 3);
        // Template row ty goes on picture row 6 + ty; the columns past the
        // right edge go on to the start of the picture row above.
        for (int32_t ty = 0; ty < 2; ++ty) {
          for (int32_t c = 0; c < 6; ++c) {
            const bool wraps = x + c >= width;
            image.at(wraps ? x + c - width : x + c, 6 + ty - (wraps ? 1 : 0)) = templ.at(c, ty);
          }
        }
        EXPECT_TRUE(AllOf(image, templ).empty());
        ExpectAgreesWithReference(image, templ);
      }
    }
  }
}

TEST(TemplateSearch, FindsCopiesTouchingEveryEdge) {
  std::mt19937 random(7);
  for (const auto& [width, height] : {std::pair{21, 13}, std::pair{70, 9}, std::pair{43, 22}}) {
    Picture image(width, height, width);  // no padding: the last pixel ends the buffer
    image.FillRandom(random, 3);
    Picture templ(5, 3);
    templ.FillRandom(random, 200);
    templ.at(2, 1) = 1;  // a value the background lacks
    const int32_t right = width - 5, bottom = height - 3;
    const Point places[] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom},
                            {8, 0}, {0, 5},     {right, 6},  {9, bottom}};
    for (const Point place : places) {
      SCOPED_TRACE(testing::Message()
                   << width << "x" << height << " at " << place.x << "," << place.y);
      Picture copy = image;
      copy.Paste(templ, place.x, place.y);
      EXPECT_EQ(AllOf(copy, templ), std::vector<Point>{place});
    }
  }
}

TEST(TemplateSearch, ThinTemplatesAndOneAsLargeAsTheImage) {
  std::mt19937 random(11);
  Picture image(37, 17, 40, 0x77);
  image.FillRandom(random, 4);
  const Picture cuts[] = {
      image.Cut(3, 16, 9, 1, 12, 0x77),  // one row, on the image's bottom row
      image.Cut(0, 0, 37, 1, 40, 0),     // one row as wide as the image
      image.Cut(36, 2, 1, 7, 1, 0),      // one column on the right edge
      image.Cut(0, 0, 1, 17, 4, 9),      // one column as high as the image
      image.Cut(0, 0, 37, 17, 37, 0),    // the whole image
  };
  for (const Picture& templ : cuts) {
    SCOPED_TRACE(testing::Message() << templ.width() << "x" << templ.height());
    EXPECT_FALSE(AllByReference(image, templ).empty());
    ExpectAgreesWithReference(image, templ);
  }
  EXPECT_EQ(AllOf(image, cuts[4]), (std::vector<Point>{{0, 0}}));
}

TEST(TemplateSearch, FlatImageGivesEveryPlaceBottomRowFirst) {
  Picture image(4, 4);
  image.Fill(6);
  Picture templ(2, 2);
  templ.Fill(6);
  const std::vector<Point> expected = {{0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1},
                                       {2, 1}, {0, 0}, {1, 0}, {2, 0}};
  EXPECT_EQ(AllOf(image, templ), expected);
  EXPECT_EQ(FindFirstTemplate(image.rows(), templ.rows()), (Point{0, 2}));
}

TEST(TemplateSearch, FindsOverlappingCopies) {
  Picture image(40, 6);
  image.Fill(1);
  Picture templ(3, 2);
  templ.Fill(1);
  templ.at(0, 0) = 2;
  templ.at(2, 1) = 2;
  // A diagonal run of 2s holds the template at every step; neighbouring
  // copies share the pixel of the run between them.
  for (int32_t i = 0; i < 5; ++i) image.at(20 + 2 * i, i) = 2;
  EXPECT_EQ(AllOf(image, templ), (std::vector<Point>{{26, 3}, {24, 2}, {22, 1}, {20, 0}}));
}

TEST(TemplateSearch, LowestCopyWinsThenLeftmost) {
  struct Case {
    Point first, second, winner;
  };
  const Case cases[] = {
      {{10, 5}, {200, 5}, {10, 5}},
      {{200, 5}, {10, 40}, {10, 40}},
      {{10, 5}, {11, 6}, {11, 6}},
  };
  std::mt19937 random(3);
  Picture templ(43, 22);
  templ.FillRandom(random, 200);
  for (const Case& c : cases) {
    Picture image(300, 80);
    image.FillRandom(random, 2);
    image.Paste(templ, c.first.x, c.first.y);
    image.Paste(templ, c.second.x, c.second.y);
    EXPECT_EQ(FindFirstTemplate(image.rows(), templ.rows()), c.winner);
    EXPECT_EQ(FindFirstTemplateReference(image.rows(), templ.rows()), c.winner);
  }
}

// What the search learns of a template is kept between calls; a template
// rewritten in place, at the same size, is searched for as it is now.
TEST(TemplateSearch, ATemplateRewrittenInPlaceIsSearchedForAsItIsNow) {
  std::mt19937 random(11);
  Picture templ(24, 9);
  templ.FillRandom(random, 6);
  Picture image(200, 60);
  image.FillRandom(random, 6);
  EXPECT_EQ(FindFirstTemplate(image.rows(), templ.rows()), std::nullopt);
  for (int32_t y = 0; y < templ.height(); ++y)
    for (int32_t x = 0; x < templ.width(); ++x)
      templ.at(x, y) = static_cast<uint8_t>(x * 9 + y + 1);
  image.Paste(templ, 120, 30);
  EXPECT_EQ(FindFirstTemplate(image.rows(), templ.rows()), (Point{120, 30}));
}

TEST(TemplateSearch, PaddingNeverTakesPart) {
  // The padding holds the template's values: matches through it would be
  // found if padding counted, in the image or in the template.
  Picture image(5, 3, 8, 7);
  image.Fill(0);
  Picture inPadding(2, 2);
  inPadding.Fill(7);
  EXPECT_TRUE(AllOf(image, inPadding).empty());
  Picture acrossEdge(2, 1);
  acrossEdge.at(1, 0) = 7;
  EXPECT_TRUE(AllOf(image, acrossEdge).empty());

  Picture paddedTemplate(3, 2, 8, 0xAB);
  EXPECT_EQ(AllOf(image, paddedTemplate),
            (std::vector<Point>{{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}));
}

TEST(TemplateSearch, BadViewsFindNothing) {
  Picture image(8, 8);
  image.Fill(3);
  const ByteRows good = image.rows();
  Picture one(1, 1);
  one.Fill(3);
  const ByteRows pixel = one.rows();
  const uint8_t byte = 3;
  struct Case {
    const char* name;
    ByteRows image, templ;
  };
  const Case cases[] = {
      {"null image", {nullptr, 8, 8, 8}, pixel},
      {"null template", good, {nullptr, 4, 1, 1}},
      {"image stride below width", {good.data, 4, 8, 8}, pixel},
      {"template stride below width", good, {&byte, 0, 1, 1}},
      {"negative image width", {good.data, 8, -8, 8}, pixel},
      {"negative image height", {good.data, 8, 8, -1}, pixel},
      {"negative template height", good, {&byte, 4, 1, -1}},
      {"negative strides", {good.data, -8, -8, 8}, pixel},
      {"empty template", good, {&byte, 4, 0, 1}},
      {"template without rows", good, {&byte, 4, 1, 0}},
      {"template wider than the image", {good.data, 8, 4, 8}, {good.data, 8, 5, 1}},
      {"template higher than the image", {good.data, 8, 8, 2}, {good.data, 8, 1, 3}},
      {"empty image", {nullptr, 0, 0, 0}, pixel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FindFirstTemplate(c.image, c.templ).has_value());
    EXPECT_FALSE(FindFirstTemplateReference(c.image, c.templ).has_value());
    std::vector<Point> found = {{-5, -5}};
    FindAllTemplates(c.image, c.templ, found);
    FindAllTemplatesReference(c.image, c.templ, found);
    EXPECT_EQ(found, (std::vector<Point>{{-5, -5}}));
  }
}

TEST(TemplateSearch, AppendsToWhatTheListHolds) {
  Picture image(6, 1);
  image.Fill(4);
  Picture templ(5, 1);
  templ.Fill(4);
  std::vector<Point> found = {{9, 9}};
  FindAllTemplates(image.rows(), templ.rows(), found);
  EXPECT_EQ(found, (std::vector<Point>{{9, 9}, {0, 0}, {1, 0}}));
}

// A template of the size whose pixels differ from those of any other seed's.
Picture Patterned(int32_t width, int32_t height, int32_t seed) {
  Picture picture(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      picture.at(x, y) = static_cast<uint8_t>(x * 7 + y * 13 + (x ^ y) + seed * 101);
  return picture;
}

// Searches for the template in a blank image as large as it: the search
// learns of the template whether or not it finds it.
void SearchFor(const Picture& templ) {
  const Picture image(templ.width(), templ.height());
  FindFirstTemplate(image.rows(), templ.rows());
}

// A library caller searching for many large pictures keeps no copy of each
// for the life of the process.
TEST(KeptTemplates, StayWithinTheirBoundAfterManyLargeTemplates) {
  for (int32_t seed = 0; seed < 24; ++seed) {
    SearchFor(Patterned(512, 512, seed));
    ASSERT_LE(KeptTemplateBytes(), kKeptTemplateBytesAtMost) << seed;
  }
  // The last one is kept: searching for it again keeps nothing more.
  const std::size_t kept = KeptTemplateBytes();
  EXPECT_GT(kept, std::size_t{512 * 512});
  SearchFor(Patterned(512, 512, 23));
  EXPECT_EQ(KeptTemplateBytes(), kept);
}

TEST(KeptTemplates, OneLargerThanTheBoundIsNotKept) {
  SearchFor(Patterned(40, 30, 1));
  const std::size_t kept = KeptTemplateBytes();
  const Picture huge = Patterned(2100, 2100, 2);
  ASSERT_GT(std::size_t{2100 * 2100}, kKeptTemplateBytesAtMost);
  SearchFor(huge);
  EXPECT_EQ(KeptTemplateBytes(), kept);
  // And it is still found where it lies.
  EXPECT_EQ(FindFirstTemplate(huge.rows(), huge.rows()), (Point{0, 0}));
}

// Three templates that do not fit together, each of a size of its own, so
// that the byte count tells which are kept: the one searched for most
// recently stays, the one searched for least recently goes.
TEST(KeptTemplates, TheLeastRecentlySearchedGoFirst) {
  const Picture first = Patterned(1200, 1300, 3), second = Patterned(1200, 1200, 4),
                third = Patterned(1200, 1100, 5);
  ASSERT_GT(std::size_t{1200 * (1300 + 1200 + 1100)}, kKeptTemplateBytesAtMost);
  SearchFor(first);
  SearchFor(second);
  SearchFor(first);
  SearchFor(third);  // the second goes
  const std::size_t kept = KeptTemplateBytes();
  SearchFor(first);
  EXPECT_EQ(KeptTemplateBytes(), kept)
      << "the first was searched for more recently than the second";
  SearchFor(second);
  EXPECT_NE(KeptTemplateBytes(), kept) << "the second was searched for least recently";
}

}  // namespace template_search_test
}  // namespace yunfan

#include "vision/near_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace yunfan {
namespace near_search_test {

// A true-colour image, pixels addressed as (x, y) from the top-left; the
// fourth byte holds junk, which no comparison may look at.
struct Image {
  BgraImage pixels;

  Image(int32_t width, int32_t height, uint32_t rgb = 0x404040) {
    pixels.width = width;
    pixels.height = height;
    pixels.pixels.resize(pixels.stride() * static_cast<std::size_t>(height));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) Set(x, y, rgb);
  }
  explicit Image(BgraImage from) : pixels(std::move(from)) {}

  uint8_t* at(int32_t x, int32_t y) { return pixels.row(y) + 4 * x; }
  void Set(int32_t x, int32_t y, uint32_t rgb) {
    uint8_t* p = at(x, y);
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
    p[3] = static_cast<uint8_t>(x * 7 + y * 13);
  }
  void Paste(const Image& part, int32_t x0, int32_t y0) {
    for (int32_t y = 0; y < part.pixels.height; ++y)
      for (int32_t x = 0; x < part.pixels.width; ++x)
        for (int32_t c = 0; c < 3; ++c) at(x0 + x, y0 + y)[c] = part.pixels.row(y)[4 * x + c];
  }
  BgraView view() const { return pixels.view(); }
};

// A picture with no two rows or columns alike (at most 16 x 10): a red ramp
// across, a green ramp down and two black pixels, far from the grey background.
Image Button(int32_t width = 12, int32_t height = 8) {
  Image button(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      button.Set(x, y,
                 static_cast<uint32_t>(0x10 + 14 * x) << 16 |
                     static_cast<uint32_t>(0x30 + 20 * y) << 8 | 0xC0);
  button.Set(3, 2, 0x000000);
  button.Set(8, 5, 0x000000);
  return button;
}

NearOptions Options(int32_t tolerance, double share, std::vector<int32_t> scales = {100}) {
  return {tolerance, share, std::move(scales)};
}

std::optional<Point> PlaceOf(const std::optional<NearMatch>& match) {
  if (!match) return std::nullopt;
  return match->place;
}

TEST(NearSearchTest, MostUnlikeIsTheShareRoundedDown) {
  struct Case {
    int64_t pixels;
    double share;
    int64_t most;
  };
  for (const Case& c : std::vector<Case>{{100, 5, 5},
                                         {19, 5, 0},
                                         {20, 5, 1},
                                         {1000, 2.3, 23},  // 2.3 * 1000 / 100 is 22.99... in binary
                                         {946, 5, 47},
                                         {10, 0, 0},
                                         {0, 50, 0},
                                         {7, 50, 3}})
    EXPECT_EQ(MostUnlike(c.pixels, c.share), c.most) << c.pixels << " at " << c.share;
}

TEST(NearSearchTest, RefusesOptionsOutOfRangeAndEmptyOrPlainPictures) {
  const Image button = Button();
  struct Case {
    NearOptions options;
    std::string said;  // "" when searchable
  };
  for (const Case& c : std::vector<Case>{
           {Options(0, 0), ""},
           {Options(40, 50, {100, 200}), ""},
           {Options(255, 0), "plain picture"},  // every colour alike any other
           {Options(-1, 5), "tolerance -1"},
           {Options(256, 5), "tolerance 256"},
           {Options(32, -0.5), "share -0.5"},
           {Options(32, 50.01), "share 50.01"},
           {Options(32, std::nan("")), "share nan"},
           {Options(32, 5, {}), "no scale"},
           {Options(32, 5, {99}), "scale 99"},
           {Options(32, 5, {100, 201}), "scale 201"},
       }) {
    const std::string why = NearSearchRefusal(button.view(), c.options);
    const std::optional<NearMatch> found =
        FindNearTemplate(button.view(), button.view(), c.options);
    std::vector<NearMatch> all;
    FindAllNearTemplates(button.view(), button.view(), c.options, all);
    if (c.said.empty()) {
      EXPECT_EQ(why, "");
      EXPECT_TRUE(found);
    } else {
      EXPECT_NE(why.find(c.said), std::string::npos) << why;
      EXPECT_FALSE(found) << why;
      EXPECT_TRUE(all.empty()) << why;
    }
  }
  EXPECT_NE(NearSearchRefusal(BgraView{}, Options(0, 0)).find("empty"), std::string::npos);
}

// A picture all one colour but for k pixels: plain exactly while k is
// within the share, and the reason names the colour and the counts.
TEST(NearSearchTest, APlainPictureIsRefusedWithItsColourAndCounts) {
  Image flat(10, 10, 0x336699);  // 100 pixels: 5 % lets 5 be unlike
  for (int32_t k = 0; k < 5; ++k) flat.Set(k, 0, 0xFFFFFF);
  const std::string why = NearSearchRefusal(flat.view(), Options(10, 5));
  EXPECT_NE(why.find("#336699"), std::string::npos) << why;
  EXPECT_NE(why.find("5 of its 100 pixels"), std::string::npos) << why;
  EXPECT_NE(why.find("5 % lets 5"), std::string::npos) << why;
  flat.Set(5, 0, 0xFFFFFF);
  EXPECT_EQ(NearSearchRefusal(flat.view(), Options(10, 5)), "");
  // Within the tolerance the sixth white pixel is the flat colour again.
  flat.Set(5, 0, 0x3F66A2);
  EXPECT_NE(NearSearchRefusal(flat.view(), Options(12, 5)), "");
  EXPECT_EQ(NearSearchRefusal(flat.view(), Options(11, 5)), "");
}

// One pixel of the copy moved in one channel by exactly the tolerance is
// alike; by one more, unlike, and the share decides whether the place counts.
TEST(NearSearchTest, ToleranceAndShareHoldAtTheirEdges) {
  const Image button = Button();  // 96 pixels: 2 % lets 1 be unlike
  struct Case {
    int32_t moved;  // added to the blue of pixel (0, 0) and of pixel (11, 7)
    double share;
    std::optional<int64_t> unlike;
  };
  for (const Case& c : std::vector<Case>{{20, 0, 0},
                                         {21, 0, std::nullopt},
                                         {21, 2.1, 2},             // 2.1 % of 96 lets 2 be unlike
                                         {21, 2.0, std::nullopt},  // and 2 % only 1
                                         {-20, 0, 0},
                                         {-21, 1.05, std::nullopt}}) {
    Image image(30, 20);
    image.Paste(button, 9, 6);
    for (const Point p : {Point{9, 6}, Point{20, 13}})
      image.at(p.x, p.y)[0] = static_cast<uint8_t>(image.at(p.x, p.y)[0] + c.moved);
    const std::optional<NearMatch> match =
        FindNearTemplate(image.view(), button.view(), Options(20, c.share));
    ASSERT_EQ(match.has_value(), c.unlike.has_value()) << c.moved << " at " << c.share;
    if (match) {
      EXPECT_EQ(match->place, (Point{9, 6}));
      EXPECT_EQ(match->unlike, *c.unlike);
      EXPECT_EQ(UnlikePixelsAt(image.view(), button.view(), {9, 6}, 20), *c.unlike);
    }
    EXPECT_EQ(match, FindNearTemplateReference(image.view(), button.view(), Options(20, c.share)));
  }
}

// Fewest unlike first; on a tie the lower place, then the one further left.
TEST(NearSearchTest, TheNearestPlaceWinsThenTheLowerThenTheLeftmost) {
  const Image button = Button();
  Image spoiled = button;
  spoiled.Set(0, 0, 0xFFFFFF);
  struct Copy {
    Point at;
    bool spoiled;
  };
  struct Case {
    std::vector<Copy> copies;
    Point nearest;
  };
  for (const Case& c : std::vector<Case>{
           {{{{2, 30}, true}, {{40, 2}, false}}, {40, 2}},        // fewer unlike, higher up
           {{{{40, 2}, false}, {{2, 30}, false}}, {2, 30}},       // tie: the lower
           {{{{40, 30}, false}, {{2, 30}, false}}, {2, 30}},      // tie in a row: the leftmost
           {{{{40, 31}, false}, {{2, 30}, false}}, {40, 31}}}) {  // one row lower beats left
    Image image(60, 45);
    for (const Copy& copy : c.copies)
      image.Paste(copy.spoiled ? spoiled : button, copy.at.x, copy.at.y);
    const NearOptions options = Options(8, 5);
    EXPECT_EQ(PlaceOf(FindNearTemplate(image.view(), button.view(), options)), c.nearest);
    EXPECT_EQ(FindNearTemplate(image.view(), button.view(), options),
              FindNearTemplateReference(image.view(), button.view(), options));
  }
}

// Places next to a copy of a smooth picture count too, a little less near;
// only the copies themselves are listed, the lowest first.
TEST(NearSearchTest, FindAllDropsPlacesOverlappingABetterOne) {
  Image ramp(8, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      ramp.Set(x, y, static_cast<uint32_t>(10 * x) << 16 | static_cast<uint32_t>(30 * y) << 8);
  Image image(40, 30, 0x808080);
  image.Paste(ramp, 3, 4);
  image.Paste(ramp, 25, 18);
  const NearOptions options = Options(12, 20);
  ASSERT_EQ(NearSearchRefusal(ramp.view(), options), "");
  ASSERT_LE(UnlikePixelsAt(image.view(), ramp.view(), {4, 4}, 12), MostUnlike(64, 20));
  std::vector<NearMatch> all, reference;
  FindAllNearTemplates(image.view(), ramp.view(), options, all);
  FindAllNearTemplatesReference(image.view(), ramp.view(), options, reference);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].place, (Point{25, 18}));
  EXPECT_EQ(all[1].place, (Point{3, 4}));
  EXPECT_EQ(all[0].unlike, 0);
  EXPECT_EQ(all, reference);
}

TEST(NearSearchTest, ScalingKeepsPixelCentresAndRoundsSizes) {
  struct Case {
    int32_t width, height, percent, scaledWidth, scaledHeight;
  };
  for (const Case& c : std::vector<Case>{
           {10, 7, 125, 13, 9}, {1, 1, 150, 2, 2}, {43, 22, 150, 65, 33}, {3, 2, 200, 6, 4}}) {
    const BgraImage scaled = ScalePictureBilinear(Image(c.width, c.height).view(), c.percent);
    EXPECT_EQ(scaled.width, c.scaledWidth) << c.width << " at " << c.percent;
    EXPECT_EQ(scaled.height, c.scaledHeight) << c.height << " at " << c.percent;
  }
  // Two pixels, 0 and 200 in red, doubled: centres at -1/4 (clamped), 1/4,
  // 3/4 and 5/4 (clamped) of the way.
  Image pair(2, 1, 0);
  pair.Set(1, 0, 0xC80000);
  const BgraImage doubled = ScalePictureBilinear(pair.view(), 200);
  ASSERT_EQ(doubled.width, 4);
  std::vector<int32_t> reds;
  for (int32_t x = 0; x < 4; ++x) reds.push_back(doubled.row(0)[4 * x + 2]);
  EXPECT_EQ(reds, (std::vector<int32_t>{0, 50, 150, 200}));
  const Image button = Button();
  EXPECT_EQ(ScalePictureBilinear(button.view(), 100).pixels, button.pixels.pixels);
}

// A window the system stretched: the picture lies on a background at each
// offset of the stretch's cycle, and the whole window is stretched, so its
// pixels fall between the stretched ones at every phase there is, and the
// stretched pixels at its edges mix in the background.
TEST(NearSearchTest, APictureInAStretchedWindowIsFoundAtItsScaleAndEveryPhase) {
  const Image button = Button(16, 10);
  struct Case {
    int32_t percent;
    std::size_t phases;
  };
  for (const Case c : {Case{125, 16}, Case{150, 4}, Case{175, 16}, Case{200, 1}}) {
    EXPECT_EQ(StretchedPictures(button.view(), c.percent).size(), c.phases) << c.percent;
    for (int32_t offset = 0; offset < 4; ++offset) {
      Image window(40, 30);
      window.Paste(button, 9 + offset, 7 + (3 * offset) % 4);
      const Image stretched(ScalePictureBilinear(window.view(), c.percent));
      const std::string where =
          std::to_string(c.percent) + " % at offset " + std::to_string(offset);
      EXPECT_FALSE(FindNearTemplate(stretched.view(), button.view(), Options(16, 5))) << where;
      const NearOptions options = Options(16, 5, {100, 125, 150, 175, 200});
      const std::optional<NearMatch> match =
          FindNearTemplate(stretched.view(), button.view(), options);
      ASSERT_TRUE(match) << where;
      EXPECT_EQ(match->scalePercent, c.percent) << where;
      EXPECT_EQ(match->unlike, 0) << where;
      // Inside the stretched button, short of it by at most two pixels a side.
      const auto edge = [&](int32_t at) { return (2 * at * c.percent + 99) / 200; };
      const int32_t left = edge(9 + offset), top = edge(7 + (3 * offset) % 4);
      const int32_t right = edge(9 + offset + 16), bottom = edge(7 + (3 * offset) % 4 + 10);
      EXPECT_GE(match->place.x, left) << where;
      EXPECT_GE(match->place.y, top) << where;
      EXPECT_LE(match->place.x + match->width, right) << where;
      EXPECT_LE(match->place.y + match->height, bottom) << where;
      EXPECT_GE(match->width, right - left - 4) << where;
      EXPECT_GE(match->height, bottom - top - 4) << where;
      EXPECT_EQ(UnlikeStretchedAt(stretched.view(), button.view(), c.percent, match->place, 16), 0);
      EXPECT_EQ(match, FindNearTemplateReference(stretched.view(), button.view(), options));
      std::vector<NearMatch> all;
      FindAllNearTemplates(stretched.view(), button.view(), options, all);
      ASSERT_EQ(all.size(), 1u) << where;
      EXPECT_EQ(all[0], *match);
    }
  }
}

// A picture too small to keep a pixel of its own colour once stretched is
// refused at that scale, with the reason.
TEST(NearSearchTest, APictureTheStretchKeepsNothingOfIsRefused) {
  Image dot(1, 3, 0xFF0000);
  dot.Set(0, 1, 0x00FF00);
  EXPECT_TRUE(StretchedPictures(dot.view(), 200).empty());
  EXPECT_EQ(StretchedPictures(dot.view(), 100).size(), 1u);
  const std::string why = NearSearchRefusal(dot.view(), Options(8, 0, {100, 200}));
  EXPECT_NE(why.find("keeps no pixel of its own"), std::string::npos) << why;
  EXPECT_NE(why.find("200 %"), std::string::npos) << why;
}

TEST(NearSearchTest, APictureLargerThanTheImageOrAnEmptyImageIsFoundNowhere) {
  const Image button = Button();
  const Image narrow(11, 20), low(20, 7);
  for (const BgraView& image : {narrow.view(), low.view(), BgraView{}}) {
    EXPECT_FALSE(FindNearTemplate(image, button.view(), Options(32, 5)));
    std::vector<NearMatch> all;
    FindAllNearTemplates(image, button.view(), Options(32, 5), all);
    EXPECT_TRUE(all.empty());
  }
  EXPECT_EQ(UnlikePixelsAt(narrow.view(), button.view(), {0, 0}, 32), -1);
}

// Random images of a few colours, with the picture cut from them or pasted
// into them with noise; the fast searches must give what the plain loops do.
TEST(NearSearchTest, FastSearchesEqualTheReference) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const auto draw = [&](int32_t low, int32_t high) {
      return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    std::vector<uint32_t> palette(static_cast<std::size_t>(draw(2, 6)));
    for (uint32_t& colour : palette) colour = static_cast<uint32_t>(draw(0, 0xFFFFFF));
    // Of the palette's colours drawn at random.
    const auto randomImage = [&](int32_t width, int32_t height) {
      Image drawn(width, height);
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
          drawn.Set(
              x, y,
              palette[static_cast<std::size_t>(draw(0, static_cast<int32_t>(palette.size()) - 1))]);
      return drawn;
    };
    Image image = randomImage(draw(8, 40), draw(6, 30));
    const Image picture = randomImage(draw(2, 7), draw(2, 6));
    const int32_t tolerance = draw(0, 3) == 0 ? 0 : draw(1, 60);
    // Copies moved by up to the tolerance in every channel.
    for (int32_t copies = draw(0, 3); copies > 0; --copies) {
      const int32_t x0 = draw(0, std::max(0, image.pixels.width - picture.pixels.width));
      const int32_t y0 = draw(0, std::max(0, image.pixels.height - picture.pixels.height));
      for (int32_t y = 0; y < picture.pixels.height && y0 + y < image.pixels.height; ++y)
        for (int32_t x = 0; x < picture.pixels.width && x0 + x < image.pixels.width; ++x)
          for (int32_t c = 0; c < 3; ++c)
            image.at(x0 + x, y0 + y)[c] = static_cast<uint8_t>(
                std::clamp(picture.pixels.row(y)[4 * x + c] + draw(-tolerance, tolerance), 0, 255));
    }
    std::vector<int32_t> scales = {100};
    if (draw(0, 2) == 0) scales = {draw(100, 200), 100};
    const NearOptions options = Options(tolerance, draw(0, 50), scales);
    const auto first = FindNearTemplate(image.view(), picture.view(), options);
    EXPECT_EQ(first, FindNearTemplateReference(image.view(), picture.view(), options)) << seed;
    std::vector<NearMatch> fast = {NearMatch{}}, plain = {NearMatch{}};
    FindAllNearTemplates(image.view(), picture.view(), options, fast);
    FindAllNearTemplatesReference(image.view(), picture.view(), options, plain);
    EXPECT_EQ(fast, plain) << seed;
  }
}

// A badge whose cross's colour also fills a wide field of the image, as a
// photo or a gradient would: the pixels found there vote only where the
// pixel beside them, at a partner's offset, is alike too. Copies moved
// within the tolerance, at the image's corners and sides (where a partner
// may lie outside the image) and stretched, are found as the reference
// finds them.
TEST(NearSearchTest, AnchorsWithPartnersFindWhatTheReferenceFinds) {
  Image badge(24, 14, 0x6A2A90);
  for (int32_t x = 0; x < 24; ++x) {
    badge.Set(x, 0, 0x301040);
    badge.Set(x, 6, 0xE8C040);
    badge.Set(x, 7, 0xE8C040);
  }
  for (int32_t y = 0; y < 14; ++y) {
    badge.Set(11, y, 0xE8C040);
    badge.Set(12, y, 0xE8C040);
  }
  std::mt19937 random(11);
  const auto moved = [&](uint32_t rgb, int32_t by) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
      const int32_t c = static_cast<int32_t>(rgb >> shift & 0xFF) +
                        std::uniform_int_distribution<int32_t>(-by, by)(random);
      out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
  };
  Image image(160, 100, 0x808080);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 90; ++x) image.Set(x, y, moved(0xE8C040, 30));
  const auto pasteNear = [&](const Image& part, int32_t x0, int32_t y0) {
    for (int32_t y = 0; y < part.pixels.height; ++y)
      for (int32_t x = 0; x < part.pixels.width; ++x) {
        const uint8_t* p = part.pixels.row(y) + 4 * x;
        image.Set(x0 + x, y0 + y, moved(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0], 12));
      }
  };
  pasteNear(badge, 0, 0);
  pasteNear(badge, 136, 86);
  pasteNear(badge, 80, 40);
  pasteNear(Image(StretchedPictures(badge.view(), 125).front()), 100, 2);
  const NearOptions options = Options(24, 5, {100, 125});
  EXPECT_EQ(FindNearTemplate(image.view(), badge.view(), options),
            FindNearTemplateReference(image.view(), badge.view(), options));
  std::vector<NearMatch> fast, plain;
  FindAllNearTemplates(image.view(), badge.view(), options, fast);
  FindAllNearTemplatesReference(image.view(), badge.view(), options, plain);
  EXPECT_EQ(fast, plain);
  EXPECT_GE(fast.size(), 4u);
}

// A sawtooth of smooth ramps, and a picture cut from it: thousands of
// places count, overlapping at two scales.
TEST(NearSearchTest, ManyOverlappingPlacesAgreeWithTheReference) {
  Image image(64, 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      image.Set(x, y,
                static_cast<uint32_t>(4 * (x % 16) + 20) << 16 |
                    static_cast<uint32_t>(4 * (y % 16) + 40) << 8 | 0x80);
  Image ramp(8, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      for (int32_t c = 0; c < 3; ++c) ramp.at(x, y)[c] = image.at(x + 3, y + 2)[c];
  const NearOptions options = Options(12, 50, {100, 150});
  ASSERT_EQ(NearSearchRefusal(ramp.view(), options), "");
  std::vector<NearMatch> fast, plain;
  FindAllNearTemplates(image.view(), ramp.view(), options, fast);
  FindAllNearTemplatesReference(image.view(), ramp.view(), options, plain);
  EXPECT_FALSE(fast.empty());
  EXPECT_EQ(fast, plain);
  EXPECT_EQ(FindNearTemplate(image.view(), ramp.view(), options),
            FindNearTemplateReference(image.view(), ramp.view(), options));
}

// Searches keep what they learn of each picture and of the image between
// calls: the same memory holding other pixels must give the new answer.
TEST(NearSearchTest, APictureOrImageChangedInPlaceGivesTheNewAnswer) {
  Image image(120, 70);
  Image picture = Button();
  image.Paste(picture, 30, 20);
  const NearOptions options = Options(16, 5);
  ASSERT_EQ(PlaceOf(FindNearTemplate(image.view(), picture.view(), options)), Point(30, 20));
  // The picture now shows another button, drawn into the image elsewhere.
  Image other = Button();
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 12; ++x)
      other.Set(x, y, 0xE0E0E0u - static_cast<uint32_t>(x * 0x0A0000 + y * 0x000C00));
  picture.Paste(other, 0, 0);
  image.Paste(other, 90, 50);
  const auto moved = FindNearTemplate(image.view(), picture.view(), options);
  EXPECT_EQ(PlaceOf(moved), Point(90, 50));
  EXPECT_EQ(moved, FindNearTemplateReference(image.view(), picture.view(), options));
  // The image's pixels change under the same picture.
  image.Paste(Image(12, 8), 90, 50);
  image.Paste(other, 5, 3);
  std::vector<NearMatch> fast, plain;
  FindAllNearTemplates(image.view(), picture.view(), options, fast);
  FindAllNearTemplatesReference(image.view(), picture.view(), options, plain);
  ASSERT_EQ(fast.size(), 1u);
  EXPECT_EQ(fast.front().place, Point(5, 3));
  EXPECT_EQ(fast, plain);
  // Made plain in place, it is refused; drawn again, it is searched again.
  picture.Paste(Image(12, 8, 0x102030), 0, 0);
  EXPECT_NE(NearSearchRefusal(picture.view(), options).find("plain picture"), std::string::npos);
  EXPECT_FALSE(FindNearTemplate(image.view(), picture.view(), options));
  picture.Paste(other, 0, 0);
  EXPECT_EQ(NearSearchRefusal(picture.view(), options), "");
  EXPECT_EQ(PlaceOf(FindNearTemplate(image.view(), picture.view(), options)), Point(5, 3));
}

// More pictures than are kept, each searched twice in turn, and one too
// large to keep at all: every search still gives the reference's answer.
TEST(NearSearchTest, PicturesBeyondWhatIsKeptAreSearchedAlike) {
  std::mt19937 random(7);
  const auto noise = [&](int32_t width, int32_t height) {
    Image drawn(width, height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) drawn.Set(x, y, random() & 0xFFFFFF);
    return drawn;
  };
  Image image = noise(64, 40);
  std::vector<Image> pictures;
  for (int32_t i = 0; i < 150; ++i) pictures.push_back(noise(5, 4));
  image.Paste(pictures[0], 10, 10);
  image.Paste(pictures[149], 40, 30);
  const NearOptions options = Options(8, 10);
  for (int32_t round = 0; round < 2; ++round)
    for (const Image& picture : pictures)
      ASSERT_EQ(FindNearTemplate(image.view(), picture.view(), options),
                FindNearTemplateReference(image.view(), picture.view(), options))
          << round;
  // Kept at two scales it would take more bytes than are kept in all.
  const Image large = noise(250, 250);
  Image wide = noise(520, 300);
  wide.Paste(large, 100, 40);
  for (int32_t round = 0; round < 2; ++round) {
    const auto found = FindNearTemplate(wide.view(), large.view(), Options(0, 0, {100, 200}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->place, Point(100, 40));
    EXPECT_EQ(found->unlike, 0);
    EXPECT_EQ(found->scalePercent, 100);
  }
}

}  // namespace near_search_test
}  // namespace yunfan

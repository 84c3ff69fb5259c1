// The two looks of a client we did not write: other button art (--skin alt)
// and the system's stretching of a DPI-unaware window (--scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap/nearest_colour.h"
#include "tools/table-sim/button_skin.h"
#include "tools/table-sim/frame_scaling.h"
#include "tools/table-sim/table_session.h"
#include "tools/table-sim/tests/synthetic_pictures.h"
#include "vision/pixel_image_fill.h"
#include "vision/template_search.h"

namespace yunfan::table_sim {
namespace skin_and_scale_test {

// Builds a picture of one colour. Three bytes are copied into each four-byte pixel and the fourth
// keeps the 0 from the assign, so whole pixel vectors can be compared with a stretched frame,
// whose fourth byte is expected to be 0 too.
BgraImage Solid(int width, int height, const std::array<uint8_t, 3>& bgr) {
  BgraImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(image.stride() * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::memcpy(image.row(y) + 4 * x, bgr.data(), 3);
  }
  return image;
}

TEST(TableSimScale, EdgesAndPointsFollowOneRule) {
  struct Case {
    int edge;
    int percent;
    int scaled;
  };
  // An exact half goes down, not up: 10 at 125 % is 12.5 and gives 12, and 3 at 150 % is 4.5 and
  // gives 4. A negative edge scales as well, and 100 % leaves an edge as it is.
  const std::vector<Case> cases{
      {800, 125, 1000}, {600, 125, 750}, {0, 125, 0},      {8, 125, 10},  {10, 125, 12},
      {1, 150, 1},      {3, 150, 4},     {800, 200, 1600}, {37, 100, 37}, {-4, 125, -5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleEdge(c.edge, c.percent), c.scaled) << c.edge << " at " << c.percent;
  }
  // A stretched pixel is inside a stretched rectangle exactly when it maps
  // back inside the rectangle, at every scale: clicks hit what the log says.
  for (const int percent : {100, 101, 110, 125, 133, 150, 175, 199, 200}) {
    for (const Rect rect : {Rect{8, 8, 43, 22}, Rect{0, 0, 1, 1}, Rect{377, 401, 98, 20}}) {
      // The tolerance applies to the edges, not to the width. For x 8 and width 43 at 125 %, the
      // left edge is 10 and the right one 51 * 1.25 = 63.75, so 64, which makes the width 54.
      const Rect scaled = ScaleRect(rect, percent);
      EXPECT_LE(std::abs(scaled.x - rect.x * percent / 100.0), 0.5);
      EXPECT_LE(std::abs(scaled.right() - rect.right() * percent / 100.0), 0.5);
      // Three pixels beyond each side are tried too, so a rectangle one pixel too large or too
      // small would show. At 200 % the one-pixel rectangle becomes columns 0 and 1: both must map
      // back to 0, while -1 and 2 must map outside.
      for (int y = scaled.y - 3; y < scaled.bottom() + 3; ++y) {
        for (int x = scaled.x - 3; x < scaled.right() + 3; ++x) {
          ASSERT_EQ(scaled.contains(x, y),
                    rect.contains(UnscalePoint(x, percent), UnscalePoint(y, percent)))
              << x << "," << y << " at " << percent;
        }
      }
    }
  }
}

TEST(TableSimScale, StretchingSmoothsEdgesAndKeepsFlatAreas) {
  // Left half black, right half white: a hard edge at x = 10.
  BgraImage frame = Solid(20, 10, {0, 0, 0});
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 10; x < frame.width; ++x) std::memset(frame.row(y) + 4 * x, 0xFF, 3);
  }
  const BgraImage same = ScaleFrame(frame, 100);
  EXPECT_EQ(same.pixels, frame.pixels);

  for (const int percent : {125, 150, 200}) {
    SCOPED_TRACE(percent);
    const BgraImage big = ScaleFrame(frame, percent);
    ASSERT_EQ(big.width, ScaleEdge(20, percent));
    ASSERT_EQ(big.height, ScaleEdge(10, percent));
    // One in-between grey anywhere is enough. It shows that the stretch mixes neighbours; merely
    // repeating source pixels would give only 0 and 0xFF and leave this false.
    bool blended = false;
    for (int y = 0; y < big.height; ++y) {
      for (int x = 0; x < big.width; ++x) {
        const uint8_t* pixel = big.row(y) + 4 * x;
        EXPECT_EQ(pixel[3], 0);
        EXPECT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2]);
        // Columns are judged by the source column they map back to. The edge lies between 9 and
        // 10, so source columns 8 to 11 are left out of the two checks below and may hold any
        // grey.
        const int source = UnscalePoint(x, percent);
        // Away from the edge the halves stay exactly black and white.
        if (source <= 7) {
          EXPECT_EQ(pixel[0], 0) << x;
        }
        if (source >= 12) {
          EXPECT_EQ(pixel[0], 0xFF) << x;
        }
        blended = blended || (pixel[0] != 0 && pixel[0] != 0xFF);
      }
    }
    EXPECT_TRUE(blended) << "the edge was not smoothed";
  }

  // Mixing equal colours must not drift by even one step. 16 x 12 at 125 % is exactly 20 x 15, so
  // the expected picture can be built directly.
  const BgraImage flat = ScaleFrame(Solid(16, 12, {0x2A, 0x5C, 0x1E}), 125);
  EXPECT_EQ(flat.pixels, Solid(20, 15, {0x2A, 0x5C, 0x1E}).pixels);
}

// An alt picture keeps the size, is crisp and still tells buttons apart.
TEST(TableSimSkin, AltPictureKeepsSizeAndBackgroundButChangesTheButton) {
  const testing::SyntheticPictures synthetic;
  // A copy, not a reference: Decoded() returns a temporary set that is gone after this statement.
  const BgraImage picture = synthetic.Decoded().picture(Button::kHint);
  const BgraImage alt = AltButtonPicture(picture);
  ASSERT_EQ(alt.width, picture.width);
  ASSERT_EQ(alt.height, picture.height);
  EXPECT_NE(alt.pixels, picture.pixels);
  // The corner colour is the patch the art was cut from: kept where it is,
  // mirrored.
  const uint8_t* corner = picture.row(0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Column x of the alt picture is matched with column width - 1 - x of the source: in a
      // picture 60 wide, column 0 with column 59. The check runs one way only; a source pixel of
      // another colour puts no demand on the alt pixel.
      const uint8_t* from = picture.row(y) + 4 * (picture.width - 1 - x);
      if (std::memcmp(from, corner, 3) == 0) {
        EXPECT_EQ(std::memcmp(alt.row(y) + 4 * x, corner, 3), 0) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(AltButtonPicture(BgraImage{}).empty());
}

#ifdef YF_TABLE_SIM_HAVE_PICTURES

// A picture as an 8-bit image, the way the bot's searches see it.
PixelImage EightBit(const BgraImage& image) {
  PixelImage out;
  // An EXPECT, since ASSERT can only be used in functions that return void. On failure the test is
  // marked failed and `out` is still returned.
  EXPECT_TRUE(FillPixelImage(image.view(), out));
  return out;
}

// The carried button files as 8-bit images, in the order of AllButtonTemplates(). CarriedFound
// takes the name for images[i] from entry i of that list, so an image is pushed even when its
// conversion fails; skipping one would shift the names after it.
struct CarriedTemplates {
  CarriedTemplates() {
    for (const NamedTemplate& file : AllButtonTemplates()) {
      PixelImage image;
      EXPECT_TRUE(FillPixelImageFromBmp(file.bytes, image)) << file.name;
      images.push_back(std::move(image));
    }
  }
  std::vector<PixelImage> images;
};

PictureSet CarriedPictures() {
  std::string error;
  std::optional<PictureSet> pictures = PictureSet::Decode(AllButtonTemplates(), error);
  EXPECT_TRUE(pictures) << error;
  return std::move(*pictures);
}

TEST(TableSimSkin, AltArtDiffersFromTheCarriedPicturesAndFromEachOther) {
  const PictureSet carried = CarriedPictures();
  const PictureSet alt = SkinnedPictures(carried, Skin::kAlt);
  std::vector<PixelImage> altImages;
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    const Button button = static_cast<Button>(i);
    SCOPED_TRACE(std::string(ButtonName(button)));
    const PixelImage before = EightBit(carried.picture(button));
    const PixelImage after = EightBit(alt.picture(button));
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    std::size_t differing = 0;
    for (std::size_t p = 0; p < before.pixels.size(); ++p) {
      // Adds 1 for each position whose 8-bit value differs. The limit below is "more than 70 %" in
      // whole numbers: of 1000 pixels, 701 pass and 700 do not.
      differing += before.pixels[p] != after.pixels[p];
    }
    const std::size_t total = static_cast<std::size_t>(before.width) * before.height;
    EXPECT_GT(differing * 10, total * 7) << differing << " of " << total;
    // The bot tells buttons apart by their pictures; so must a test.
    for (const PixelImage& other : altImages) {
      EXPECT_FALSE(other.width == after.width && other.height == after.height &&
                   other.pixels == after.pixels);
    }
    altImages.push_back(after);
  }
}

struct Look {
  Skin skin;
  int scale;
  bool carriedFound;
};

std::string LookName(const Look& look) {
  return std::string(SkinName(look.skin)) + " at " + std::to_string(look.scale) + "%";
}

// Every carried picture that `frame` holds, searched exactly in 8 bits.
std::vector<std::string> CarriedFound(const BgraImage& frame, const CarriedTemplates& carried) {
  const PixelImage image = EightBit(frame);
  std::vector<std::string> found;
  // Each template is searched for once in the whole frame, so a name is added once however often
  // its picture is drawn. The names are sorted, as in ShownNames, because the two lists are
  // compared as whole vectors and must not depend on template or layout order.
  for (std::size_t i = 0; i < carried.images.size(); ++i) {
    if (FindFirstTemplate(image.rows(), carried.images[i].rows())) {
      found.emplace_back(AllButtonTemplates()[i].name);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> ShownNames(const TableSession& session) {
  std::vector<std::string> names;
  for (const PlacedButton& placed : session.shown()) names.emplace_back(ButtonName(placed.button));
  std::sort(names.begin(), names.end());
  return names;
}

// Through the gallery (all fifteen at once) and the phases of both tables:
// the classic skin at 100 % shows exactly the carried pictures of the phase;
// other art or a stretched frame shows none of them anywhere.
TEST(TableSimSkin, CarriedPicturesAreFoundOnlyInTheClassicUnscaledTable) {
  const CarriedTemplates carried;
  const PictureSet pictures = CarriedPictures();
  const std::vector<Look> looks{
      {Skin::kClassic, 100, true}, {Skin::kAlt, 100, false},     {Skin::kClassic, 125, false},
      {Skin::kAlt, 125, false},    {Skin::kClassic, 200, false},
  };
  for (const Look& look : looks) {
    for (const Mode mode : {Mode::kGallery, Mode::kFive, Mode::kTongbi}) {
      Options options;
      options.mode = mode;
      options.seed = 7;
      options.skin = look.skin;
      options.scalePercent = look.scale;
      std::string error;
      auto session = TableSession::Start(
          options, pictures, [](const std::string&) {}, error, TableFontPainter());
      ASSERT_TRUE(session) << error;
      // One look at the gallery is enough, as a press there does not move the game on; the loop
      // leaves before the click. The other modes are followed through twelve presses.
      const int steps = mode == Mode::kGallery ? 1 : 12;
      for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(LookName(look) + ", " + std::string(ModeName(mode)) + " step " +
                     std::to_string(step));
        ASSERT_EQ(session->frame().width, ScaleEdge(kFrameWidth, look.scale));
        ASSERT_EQ(session->frame().height, ScaleEdge(kFrameHeight, look.scale));
        const std::vector<std::string> found = CarriedFound(session->frame(), carried);
        EXPECT_EQ(found, look.carriedFound ? ShownNames(*session) : std::vector<std::string>{});
        if (mode == Mode::kGallery) break;
        // Copied, because the release can change what shown() holds. The rectangle is already in
        // stretched coordinates, the ones OnMouse takes, so its middle needs no scaling. The
        // release must report a redraw, and the next step examines the new frame.
        const Rect r = session->shown().back().rect;
        const auto x = static_cast<int16_t>(r.x + r.width / 2);
        const auto y = static_cast<int16_t>(r.y + r.height / 2);
        session->OnMouse({kWmLButtonDown, kMkLButton, x, y});
        ASSERT_TRUE(session->OnMouse({kWmLButtonUp, 0, x, y}).redraw);
      }
    }
  }
}

// The alt table is the classic one with other art: the same places, the same
// clicks, each alt picture drawn crisp where the log says.
TEST(TableSimSkin, AltTablePlaysLikeTheClassicOne) {
  const PictureSet pictures = CarriedPictures();
  // Only for comparison: both sessions below are given the carried pictures, so the alt session
  // has to apply the skin itself. They share mode and seed as well, which leaves the skin as the
  // only difference.
  const PictureSet altPictures = SkinnedPictures(pictures, Skin::kAlt);
  std::vector<std::string> classicLines;
  std::vector<std::string> altLines;
  Options options;
  options.mode = Mode::kFive;
  options.seed = 11;
  std::string error;
  auto classic = TableSession::Start(
      options, pictures, [&](const std::string& line) { classicLines.push_back(line); }, error);
  options.skin = Skin::kAlt;
  auto alt = TableSession::Start(
      options, pictures, [&](const std::string& line) { altLines.push_back(line); }, error);
  ASSERT_TRUE(classic && alt) << error;
  for (int step = 0; step < 15; ++step) {
    SCOPED_TRACE(step);
    for (const PlacedButton& placed : alt->shown()) {
      const BgraImage& art = altPictures.picture(placed.button);
      for (int y = 0; y < art.height; ++y) {
        ASSERT_EQ(std::memcmp(alt->frame().row(placed.rect.y + y) + 4 * placed.rect.x, art.row(y),
                              art.stride()),
                  0);
      }
    }
    // Taken from the alt table and used for both. If the classic table had its button elsewhere,
    // the click would miss there and the two logs would part.
    const Rect r = alt->shown().front().rect;
    for (TableSession* session : {&*classic, &*alt}) {
      session->OnMouse({kWmLButtonDown, kMkLButton, static_cast<int16_t>(r.x + 1),
                        static_cast<int16_t>(r.y + 1)});
      session->OnMouse(
          {kWmLButtonUp, 0, static_cast<int16_t>(r.x + 1), static_cast<int16_t>(r.y + 1)});
    }
  }
  classic->LogReady(1, 2);
  alt->LogReady(1, 2);
  ASSERT_EQ(altLines.size(), classicLines.size());
  // The last line is left out because it names the skin; it is checked on its own below. Writing i
  // + 1 < size() also avoids size() - 1, which would wrap round for an empty list.
  for (std::size_t i = 0; i + 1 < altLines.size(); ++i) EXPECT_EQ(altLines[i], classicLines[i]);
  EXPECT_EQ(altLines.back(),
            R"({"event":"ready","mode":"five","window":1,"process":2,"skin":"alt","scale":100,)"
            R"("glow":false,"noise":0})");
}

// At 125 % the frame is 1000 x 750, the log gives each button's rectangle
// stretched, and a click anywhere in a logged rectangle presses its button.
TEST(TableSimScale, LogAndClicksUseTheStretchedFrame) {
  const PictureSet pictures = CarriedPictures();
  std::vector<std::string> plainLines;
  std::vector<std::string> bigLines;
  Options options;
  options.mode = Mode::kTongbi;
  options.seed = 5;
  std::string error;
  auto plain = TableSession::Start(
      options, pictures, [&](const std::string& line) { plainLines.push_back(line); }, error);
  // Mode and seed stay the same as for the plain session, so both must offer the same buttons at
  // each step and can be compared index by index.
  options.scalePercent = 125;
  auto big = TableSession::Start(
      options, pictures, [&](const std::string& line) { bigLines.push_back(line); }, error);
  ASSERT_TRUE(plain && big) << error;
  ASSERT_EQ(big->frame().width, 1000);
  ASSERT_EQ(big->frame().height, 750);

  for (int step = 0; step < 10; ++step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(big->shown().size(), plain->shown().size());
    for (std::size_t i = 0; i < big->shown().size(); ++i) {
      const Rect& p = plain->shown()[i].rect;
      const Rect& b = big->shown()[i].rect;
      EXPECT_LE(std::abs(b.x - 1.25 * p.x), 0.5);
      EXPECT_LE(std::abs(b.y - 1.25 * p.y), 0.5);
      EXPECT_LE(std::abs(b.right() - 1.25 * p.right()), 0.5);
      EXPECT_LE(std::abs(b.bottom() - 1.25 * p.bottom()), 0.5);
      // The fragment uses the stretched numbers and is sought in the last line of the log: after
      // the start and after each completed press, that line must be the one listing the buttons
      // now shown.
      const std::string logged =
          "{\"name\":\"" + std::string(ButtonName(big->shown()[i].button)) +
          "\",\"x\":" + std::to_string(b.x) + ",\"y\":" + std::to_string(b.y) +
          ",\"w\":" + std::to_string(b.width) + ",\"h\":" + std::to_string(b.height) + "}";
      EXPECT_NE(bigLines.back().find(logged), std::string::npos) << bigLines.back();
      // A rectangle holds its left and top edges but not right() and bottom(). The first and last
      // pixels inside must give the button, and one step to the left or right must give something
      // else.
      EXPECT_EQ(big->ButtonAt(b.x, b.y), big->shown()[i].button);
      EXPECT_EQ(big->ButtonAt(b.right() - 1, b.bottom() - 1), big->shown()[i].button);
      EXPECT_NE(big->ButtonAt(b.x - 1, b.y), big->shown()[i].button);
      EXPECT_NE(big->ButtonAt(b.right(), b.bottom() - 1), big->shown()[i].button);
    }
    // Pressed at its stretched bottom-right pixel, which at 100 % lies
    // outside the button: the big table moves on as the plain one does.
    const Rect b = big->shown().back().rect;
    const Rect p = plain->shown().back().rect;
    const auto bx = static_cast<int16_t>(b.right() - 1);
    const auto by = static_cast<int16_t>(b.bottom() - 1);
    big->OnMouse({kWmLButtonDown, kMkLButton, bx, by});
    ASSERT_TRUE(big->OnMouse({kWmLButtonUp, 0, bx, by}).redraw);
    // The release is the line before the last, as the new buttons are logged after it. It must
    // give the point in stretched coordinates, just as it was clicked.
    const std::string& release = bigLines[bigLines.size() - 2];
    EXPECT_NE(release.find(",\"x\":" + std::to_string(bx) + ",\"y\":" + std::to_string(by) + ","),
              std::string::npos)
        << release;
    // The plain table is pressed too, at its own unstretched middle, so both games are in the same
    // phase when the next step compares them.
    const auto px = static_cast<int16_t>(p.x + p.width / 2);
    const auto py = static_cast<int16_t>(p.y + p.height / 2);
    plain->OnMouse({kWmLButtonDown, kMkLButton, px, py});
    ASSERT_TRUE(plain->OnMouse({kWmLButtonUp, 0, px, py}).redraw);
  }
  big->LogReady(1, 2);
  EXPECT_EQ(
      bigLines.back(),
      R"({"event":"ready","mode":"tongbi","window":1,"process":2,"skin":"classic","scale":125,)"
      R"("glow":false,"noise":0})");
}

#endif

TEST(TableSimScale, SessionRefusesAScaleOutOfRange) {
  const testing::SyntheticPictures synthetic;
  // 99 and 201 lie one step outside 100 and 200, the smallest and largest scales used above. The
  // message has to mention the scale, so a refusal for some other reason does not pass.
  for (const int scale : {0, 99, 201, -125}) {
    Options options;
    options.scalePercent = scale;
    std::string error;
    EXPECT_FALSE(TableSession::Start(
        options, synthetic.Decoded(), [](const std::string&) {}, error));
    EXPECT_NE(error.find("scale"), std::string::npos) << error;
  }
}

}  // namespace skin_and_scale_test
}  // namespace yunfan::table_sim

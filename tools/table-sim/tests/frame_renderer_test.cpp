#include "tools/table-sim/frame_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "tools/table-sim/table_session.h"
#include "tools/table-sim/tests/synthetic_pictures.h"

namespace yunfan::table_sim {
namespace frame_renderer_test {

using Bgr = std::array<uint8_t, 3>;

bool IsFelt(const BgraImage& frame, int x, int y, const Bgr& felt = kFeltColour) {
  const uint8_t* pixel = frame.row(y) + 4 * x;
  return pixel[0] == felt[0] && pixel[1] == felt[1] && pixel[2] == felt[2] && pixel[3] == 0;
}

// Tests read the table's colour from this corner, so it must be felt in
// every frame.
void ExpectFeltCorner(const BgraImage& frame, const Bgr& felt) {
  for (int y = kFeltCorner.y; y < kFeltCorner.bottom(); ++y) {
    for (int x = kFeltCorner.x; x < kFeltCorner.right(); ++x) {
      ASSERT_TRUE(IsFelt(frame, x, y, felt)) << x << "," << y;
    }
  }
}

// Each shown picture is in the frame byte for byte (fourth byte 0), and a
// ring of felt at least kDecorationClearance wide surrounds it.
void ExpectPicturesStandOnFelt(const BgraImage& frame, std::span<const PlacedButton> shown,
                               const PictureSet& pictures) {
  ASSERT_EQ(frame.width, kFrameWidth);
  ASSERT_EQ(frame.height, kFrameHeight);
  for (const PlacedButton& placed : shown) {
    SCOPED_TRACE(std::string(ButtonName(placed.button)));
    const BgraImage& picture = pictures.picture(placed.button);
    const Rect& r = placed.rect;
    ASSERT_EQ(r.width, picture.width);
    ASSERT_EQ(r.height, picture.height);
    for (int y = 0; y < picture.height; ++y) {
      const uint8_t* got = frame.row(r.y + y) + 4 * r.x;
      const uint8_t* want = picture.row(y);
      for (int x = 0; x < picture.width; ++x) {
        ASSERT_EQ(std::memcmp(got + 4 * x, want + 4 * x, 3), 0) << x << "," << y;
        ASSERT_EQ(got[4 * x + 3], 0);
      }
    }
    const Rect ring{r.x - kDecorationClearance, r.y - kDecorationClearance,
                    r.width + 2 * kDecorationClearance, r.height + 2 * kDecorationClearance};
    for (int y = std::max(ring.y, 0); y < std::min(ring.bottom(), kFrameHeight); ++y) {
      for (int x = std::max(ring.x, 0); x < std::min(ring.right(), kFrameWidth); ++x) {
        if (r.contains(x, y)) continue;
        ASSERT_TRUE(IsFelt(frame, x, y)) << x << "," << y;
      }
    }
  }
}

TEST(TableSimFrame, PicturesAreCopiedExactlyWithFeltAround) {
  const testing::SyntheticPictures synthetic;
  const PictureSet pictures = synthetic.Decoded();
  // Pictures dropped right on the seats and card backs must push them away.
  const std::vector<PlacedButton> shown{
      {Button::kHint,
       Rect{340, 540, pictures.size(Button::kHint).width, pictures.size(Button::kHint).height}},
      {Button::kChip7,
       Rect{20, 270, pictures.size(Button::kChip7).width, pictures.size(Button::kChip7).height}},
  };
  const BgraImage frame = RenderFrame(shown, pictures, kFeltColour);
  ExpectPicturesStandOnFelt(frame, shown, pictures);

  // Without pictures in the way the furniture is drawn: our seat is not felt.
  const BgraImage bare = RenderFrame({}, pictures, kFeltColour);
  EXPECT_FALSE(IsFelt(bare, 400, 570));
  EXPECT_TRUE(IsFelt(bare, 400, 300));
  ExpectFeltCorner(bare, kFeltColour);
}

TEST(TableSimFrame, ChosenFeltIsTheWholeBackground) {
  const testing::SyntheticPictures synthetic;
  const PictureSet pictures = synthetic.Decoded();
  // Black and white too: neither may be mistaken for the zeroed or unused
  // bytes of the image.
  for (const Bgr felt : {Bgr{0x10, 0x80, 0xF0}, Bgr{0, 0, 0}, Bgr{0xFF, 0xFF, 0xFF}}) {
    SCOPED_TRACE(std::to_string(felt[0]) + "," + std::to_string(felt[1]) + "," +
                 std::to_string(felt[2]));
    const BgraImage bare = RenderFrame({}, pictures, felt);
    ExpectFeltCorner(bare, felt);
    EXPECT_TRUE(IsFelt(bare, 0, 0, felt));
    EXPECT_TRUE(IsFelt(bare, 400, 300, felt));
    EXPECT_FALSE(IsFelt(bare, 400, 570, felt));  // our seat is furniture, not felt
  }
}

// Through many phases and seeds the felt corner stays clear of pictures, and
// the session paints the felt it was given.
TEST(TableSimFrame, SessionsKeepTheFeltCornerClear) {
  const testing::SyntheticPictures synthetic;
  const Bgr felt{0x01, 0x02, 0x03};
  std::string error;
  for (const Mode mode : {Mode::kFive, Mode::kTongbi}) {
    for (uint64_t seed = 0; seed < 40; ++seed) {
      Options options;
      options.mode = mode;
      options.seed = seed;
      options.felt = felt;
      auto session = TableSession::Start(
          options, synthetic.Decoded(), [](const std::string&) {}, error);
      ASSERT_TRUE(session) << error;
      EXPECT_EQ(session->felt(), felt);
      for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(std::string(ModeName(mode)) + " seed " + std::to_string(seed) + " step " +
                     std::to_string(step));
        ExpectFeltCorner(session->frame(), felt);
        const Rect r = session->shown().front().rect;
        const int16_t x = static_cast<int16_t>(r.x + r.width / 2);
        const int16_t y = static_cast<int16_t>(r.y + r.height / 2);
        session->OnMouse({kWmLButtonDown, kMkLButton, x, y});
        ASSERT_TRUE(session->OnMouse({kWmLButtonUp, 0, x, y}).redraw);
      }
    }
  }
}

TEST(TableSimFrame, PictureSetRefusesMissingBrokenOrHugePictures) {
  const testing::SyntheticPictures synthetic;
  std::string error;
  ASSERT_TRUE(PictureSet::Decode(synthetic.named(), error)) << error;

  std::vector<NamedTemplate> missing(synthetic.named().begin(), synthetic.named().end() - 1);
  EXPECT_FALSE(PictureSet::Decode(missing, error));
  EXPECT_NE(error.find("TongbiContinueTemplate"), std::string::npos) << error;

  const std::vector<uint8_t> broken{'B', 'M', 0, 0};
  const std::vector<uint8_t> huge = testing::MakeBmp(kFrameWidth, 20, 0);
  for (const auto* bytes : {&broken, &huge}) {
    std::vector<NamedTemplate> files = synthetic.named();
    files[3].bytes = *bytes;
    error.clear();
    EXPECT_FALSE(PictureSet::Decode(files, error));
    EXPECT_NE(error.find("ContinueTemplate"), std::string::npos) << error;
  }
}

#ifdef YF_TABLE_SIM_HAVE_PICTURES
// The real pictures, through every phase of both tables, with and without
// seeds: every frame shows each offered picture exactly, in bounds, on felt.
TEST(TableSimFrame, RealPicturesFitEveryPhase) {
  std::string error;
  const std::optional<PictureSet> pictures = PictureSet::Decode(AllButtonTemplates(), error);
  ASSERT_TRUE(pictures) << error;
  for (const Mode mode : {Mode::kFive, Mode::kTongbi}) {
    for (const std::optional<uint64_t> seed :
         {std::optional<uint64_t>{}, std::optional<uint64_t>{1}, std::optional<uint64_t>{2024}}) {
      Options options;
      options.mode = mode;
      options.seed = seed;
      auto session = TableSession::Start(
          options, *pictures, [](const std::string&) {}, error);
      ASSERT_TRUE(session) << error;
      for (int step = 0; step < 25; ++step) {
        SCOPED_TRACE(std::string(ModeName(mode)) + " step " + std::to_string(step));
        ExpectPicturesStandOnFelt(session->frame(), session->shown(), *pictures);
        ExpectFeltCorner(session->frame(), kFeltColour);
        const Rect r = session->shown().back().rect;
        const int16_t x = static_cast<int16_t>(r.x + r.width / 2);
        const int16_t y = static_cast<int16_t>(r.y + r.height / 2);
        session->OnMouse({kWmLButtonDown, kMkLButton, x, y});
        ASSERT_TRUE(session->OnMouse({kWmLButtonUp, 0, x, y}).redraw);
      }
    }
  }
}

// The blue, green, red bytes of an image, packed three to a pixel, so that a
// row of a picture compares with one memcmp whatever its fourth bytes hold.
struct PackedBgr {
  explicit PackedBgr(const BgraImage& image) : width(image.width), height(image.height) {
    bytes.reserve(3 * static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        bytes.insert(bytes.end(), image.row(y) + 4 * x, image.row(y) + 4 * x + 3);
    }
  }
  const uint8_t* row(int y) const { return bytes.data() + 3 * static_cast<std::size_t>(width) * y; }

  int width;
  int height;
  std::vector<uint8_t> bytes;
};

// Every place where `needle` appears exactly in `haystack`, tried at every
// position, so that a stray match anywhere in the frame shows.
std::vector<std::pair<int, int>> FindEverywhere(const PackedBgr& haystack,
                                                const PackedBgr& needle) {
  std::vector<std::pair<int, int>> found;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(needle.width);
  for (int top = 0; top + needle.height <= haystack.height; ++top) {
    for (int left = 0; left + needle.width <= haystack.width; ++left) {
      // Most places differ in their first byte; skipping them there keeps the
      // search quick under the sanitizers, whose memcmp is slow.
      bool match = haystack.row(top)[3 * left] == needle.bytes[0];
      for (int y = 0; y < needle.height && match; ++y) {
        match = std::memcmp(haystack.row(top + y) + 3 * left, needle.row(y), rowBytes) == 0;
      }
      if (match) found.emplace_back(left, top);
    }
  }
  return found;
}

// The gallery with the real pictures, fixed and seeded: all fifteen in the
// bot's order, inside the frame with margins, on felt, away from the felt
// corner, and each to be found exactly once, at the place the log gives.
TEST(TableSimFrame, GalleryShowsEveryRealPictureExactlyOnce) {
  std::string error;
  const std::optional<PictureSet> pictures = PictureSet::Decode(AllButtonTemplates(), error);
  ASSERT_TRUE(pictures) << error;
  for (const std::optional<uint64_t> seed :
       {std::optional<uint64_t>{}, std::optional<uint64_t>{3}, std::optional<uint64_t>{2024}}) {
    SCOPED_TRACE(seed ? "seed " + std::to_string(*seed) : std::string("no seed"));
    Options options;
    options.mode = Mode::kGallery;
    options.seed = seed;
    auto session = TableSession::Start(
        options, *pictures, [](const std::string&) {}, error);
    ASSERT_TRUE(session) << error;
    const std::vector<PlacedButton>& shown = session->shown();
    ASSERT_EQ(shown.size(), AllButtonTemplates().size());
    ExpectPicturesStandOnFelt(session->frame(), shown, *pictures);
    ExpectFeltCorner(session->frame(), kFeltColour);

    const PackedBgr frame(session->frame());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Rect& r = shown[i].rect;
      SCOPED_TRACE(std::string(ButtonName(shown[i].button)));
      EXPECT_EQ(ButtonName(shown[i].button), AllButtonTemplates()[i].name);
      EXPECT_TRUE(r.x >= kEdgeMargin && r.y >= kEdgeMargin &&
                  r.right() <= kFrameWidth - kEdgeMargin &&
                  r.bottom() <= kFrameHeight - kEdgeMargin);
      EXPECT_FALSE(r.closeTo(kFeltCorner, kEdgeMargin));
      for (std::size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(r.closeTo(shown[j].rect, kEdgeMargin));
      const std::vector<std::pair<int, int>> found =
          FindEverywhere(frame, PackedBgr(pictures->picture(shown[i].button)));
      EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{r.x, r.y}}));
    }
  }
}
#endif

}  // namespace
}  // namespace yunfan::table_sim

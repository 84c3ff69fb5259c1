// A client's buttons as a live client shows them: a glow pulsing at their
// edges (--glow) and the noise of a video stream (--noise).
#include "tools/table-sim/frame_variation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/table-sim/table_session.h"
#include "tools/table-sim/tests/synthetic_pictures.h"
#include "vision/pixel_image_fill.h"
#include "vision/template_search.h"

namespace yunfan::table_sim {
namespace frame_variation_test {

using std::chrono::milliseconds;

// A frame of one grey, far from 0 and 255 so that nothing is clamped, with
// two buttons, one of them cut by the frame's right edge.
struct GreyFrame {
  GreyFrame() {
    clean.width = 120;
    clean.height = 60;
    clean.pixels.assign(clean.stride() * static_cast<std::size_t>(clean.height), 0);
    for (int y = 0; y < clean.height; ++y) {
      for (int x = 0; x < clean.width; ++x) std::memset(clean.row(y) + 4 * x, kGrey, 3);
    }
  }
  static constexpr uint8_t kGrey = 0x80;
  BgraImage clean;
  std::vector<PlacedButton> shown{{Button::kHint, Rect{10, 8, 40, 20}},
                                  {Button::kChip7, Rect{100, 30, 30, 12}}};
};

int ChannelChange(const BgraImage& a, const BgraImage& b, int x, int y, int c) {
  return int{a.row(y)[4 * x + c]} - int{b.row(y)[4 * x + c]};
}

// How far the pixel is inside the buttons' rectangles (as the glow counts,
// from the nearer side in each direction), or nothing outside them.
std::optional<std::pair<int, int>> DepthIn(std::span<const PlacedButton> shown, int x, int y) {
  for (const PlacedButton& placed : shown) {
    const Rect& r = placed.rect;
    if (!r.contains(x, y)) continue;
    return std::pair{std::min(x - r.x, r.right() - 1 - x), std::min(y - r.y, r.bottom() - 1 - y)};
  }
  return std::nullopt;
}

TEST(TableSimGlow, BrightensAndDimsSmoothlyOnceASecond) {
  EXPECT_EQ(GlowLevel(milliseconds(0)), kGlowFloor);
  EXPECT_EQ(GlowLevel(milliseconds(500)), kGlowFull);
  int lowest = kGlowFull;
  int highest = 0;
  for (int t = 0; t < 3000; ++t) {
    const int level = GlowLevel(milliseconds(t));
    lowest = std::min(lowest, level);
    highest = std::max(highest, level);
    EXPECT_EQ(level, GlowLevel(milliseconds(t + 1000))) << t;
    // No step: a millisecond moves the level by at most one part in 256.
    EXPECT_LE(std::abs(level - GlowLevel(milliseconds(t + 1))), 1) << t;
    if (t % 1000 < 500) {
      EXPECT_LE(level, GlowLevel(milliseconds(t + 1))) << "brightening at " << t;
    } else {
      EXPECT_GE(level, GlowLevel(milliseconds(t + 1))) << "dimming at " << t;
    }
  }
  EXPECT_EQ(lowest, kGlowFloor);
  EXPECT_EQ(highest, kGlowFull);
  EXPECT_GT(kGlowFloor, 0) << "the glow never goes out";
}

// Only the band at each button's edge changes, every channel by the same
// amount, at most kGlowPeak, and past 32 only at the corners; the rest of
// the frame is the clean one.
TEST(TableSimGlow, ChangesOnlyTheEdgeBandWithinItsBound) {
  const GreyFrame grey;
  const FrameVariation glow{true, 0, 0};
  for (const int t : {0, 120, 250, 500, 777}) {
    SCOPED_TRACE(t);
    BgraImage frame = grey.clean;
    VaryButtons(grey.clean, grey.shown, glow, milliseconds(t), 0, frame);
    const int level = GlowLevel(milliseconds(t));
    int pastThirtyTwo = 0;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const std::optional<std::pair<int, int>> depth = DepthIn(grey.shown, x, y);
        const int change = ChannelChange(frame, grey.clean, x, y, 0);
        ASSERT_EQ(ChannelChange(frame, grey.clean, x, y, 1), change) << x << "," << y;
        ASSERT_EQ(ChannelChange(frame, grey.clean, x, y, 2), change) << x << "," << y;
        ASSERT_EQ(frame.row(y)[4 * x + 3], 0);
        if (!depth || (depth->first >= kGlowBand && depth->second >= kGlowBand)) {
          ASSERT_EQ(change, 0) << x << "," << y;
          continue;
        }
        ASSERT_GT(change, 0) << x << "," << y;
        ASSERT_LE(change, kGlowPeak) << x << "," << y;
        ASSERT_LE(std::abs(change * kGlowFull - GlowAt(depth->first, depth->second) * level),
                  kGlowFull / 2)
            << x << "," << y;
        pastThirtyTwo += change > 32;
      }
    }
    // Three pixels at each of the six corners inside the frame, at the peak.
    EXPECT_EQ(pastThirtyTwo, t == 500 ? 18 : 0);
  }
  // The strongest is at the very corner, the edges alone stay under 32.
  EXPECT_EQ(GlowAt(0, 0), kGlowPeak);
  EXPECT_LE(GlowAt(0, kGlowBand), 32);
  EXPECT_EQ(GlowAt(kGlowBand, kGlowBand), 0);
}

TEST(TableSimNoise, StaysWithinNAndChangesEveryFrame) {
  const GreyFrame grey;
  for (const int amount : {1, 12, 64}) {
    SCOPED_TRACE(amount);
    const FrameVariation noise{false, amount, 42};
    std::vector<BgraImage> frames;
    for (uint64_t n = 0; n < 3; ++n) {
      BgraImage frame = grey.clean;
      VaryButtons(grey.clean, grey.shown, noise, milliseconds(0), n, frame);
      int lowest = 0;
      int highest = 0;
      int64_t total = 0;
      int64_t count = 0;
      for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
          const bool inButton = DepthIn(grey.shown, x, y).has_value();
          for (int c = 0; c < 3; ++c) {
            const int change = ChannelChange(frame, grey.clean, x, y, c);
            if (!inButton) {
              ASSERT_EQ(change, 0) << x << "," << y;
              continue;
            }
            ASSERT_LE(std::abs(change), amount) << x << "," << y;
            lowest = std::min(lowest, change);
            highest = std::max(highest, change);
            total += change;
            ++count;
          }
        }
      }
      // Uniform from -N to N: both ends are reached and it leans neither way.
      EXPECT_EQ(lowest, -amount);
      EXPECT_EQ(highest, amount);
      EXPECT_LT(std::abs(static_cast<double>(total) / static_cast<double>(count)),
                0.1 * amount + 0.1);
      for (const BgraImage& earlier : frames) EXPECT_NE(frame.pixels, earlier.pixels);
      frames.push_back(std::move(frame));
    }
  }
}

TEST(TableSimNoise, TheSameSeedAndFrameGiveTheSameFrame) {
  const GreyFrame grey;
  auto render = [&](uint64_t seed, uint64_t n, bool glow) {
    BgraImage frame = grey.clean;
    VaryButtons(grey.clean, grey.shown, FrameVariation{glow, 20, seed}, milliseconds(300), n,
                frame);
    return frame.pixels;
  };
  EXPECT_EQ(render(7, 5, false), render(7, 5, false));
  EXPECT_EQ(render(7, 5, true), render(7, 5, true));
  EXPECT_NE(render(7, 5, false), render(8, 5, false));
  EXPECT_NE(render(7, 5, false), render(7, 6, false));
}

// Glow and noise together stay within their sum; a frame of another size
// (a phase's first) is taken whole from the clean one.
TEST(TableSimVariation, GlowAndNoiseAddUpAndAnyFrameIsMadeRight) {
  const GreyFrame grey;
  BgraImage frame;
  VaryButtons(grey.clean, grey.shown, FrameVariation{true, 10, 3}, milliseconds(500), 1, frame);
  ASSERT_EQ(frame.width, grey.clean.width);
  ASSERT_EQ(frame.height, grey.clean.height);
  ASSERT_EQ(frame.pixels.size(), grey.clean.pixels.size());
  int largest = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        largest = std::max(largest, std::abs(ChannelChange(frame, grey.clean, x, y, c)));
      }
    }
  }
  EXPECT_GT(largest, kGlowPeak);
  EXPECT_LE(largest, kGlowPeak + 10);

  // Nothing shown, or shown only outside the frame: the clean frame.
  const std::vector<PlacedButton> outside{{Button::kHint, Rect{-50, -50, 20, 20}},
                                          {Button::kHint, Rect{500, 10, 20, 20}}};
  BgraImage plain = grey.clean;
  VaryButtons(grey.clean, outside, FrameVariation{true, 64, 3}, milliseconds(500), 1, plain);
  EXPECT_EQ(plain.pixels, grey.clean.pixels);
}

// The session: the log and the clicks are those of the plain table; only the
// buttons change from frame to frame, and a seed gives the same frames.
TEST(TableSimVariation, SessionVariesOnlyTheButtonsAndLogsAsThePlainTable) {
  const testing::SyntheticPictures synthetic;
  struct Run {
    std::vector<std::string> lines;
    std::optional<TableSession> session;
  };
  auto start = [&](bool glow, std::optional<int> noise, uint64_t seed, Run& run) {
    Options options;
    options.mode = Mode::kFive;
    options.seed = seed;
    options.glow = glow;
    options.noise = noise;
    options.scalePercent = 125;
    std::string error;
    run.session = TableSession::Start(
        options, synthetic.Decoded(),
        [&run](const std::string& line) { run.lines.push_back(line); }, error);
    ASSERT_TRUE(run.session) << error;
  };
  Run plain, varied, again;
  start(false, std::nullopt, 9, plain);
  start(true, 16, 9, varied);
  start(true, 16, 9, again);
  EXPECT_FALSE(plain.session->varies());
  EXPECT_TRUE(varied.session->varies());

  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    for (int n = 1; n <= 2; ++n) {
      const BgraImage before = varied.session->frame();
      const milliseconds at(step * 1000 + n * 100);
      varied.session->ShowNextFrame(at);
      again.session->ShowNextFrame(at);
      plain.session->ShowNextFrame(at);
      const BgraImage& frame = varied.session->frame();
      EXPECT_NE(frame.pixels, before.pixels);
      EXPECT_EQ(frame.pixels, again.session->frame().pixels);
      const BgraImage& clean = plain.session->frame();
      ASSERT_EQ(frame.pixels.size(), clean.pixels.size());
      for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
          if (DepthIn(varied.session->shown(), x, y)) continue;
          ASSERT_EQ(std::memcmp(frame.row(y) + 4 * x, clean.row(y) + 4 * x, 4), 0) << x << "," << y;
        }
      }
    }
    const Rect r = varied.session->shown().front().rect;
    for (Run* run : {&plain, &varied, &again}) {
      const auto x = static_cast<int16_t>(r.x + 2);
      const auto y = static_cast<int16_t>(r.y + 2);
      run->session->OnMouse({kWmLButtonDown, kMkLButton, x, y});
      ASSERT_TRUE(run->session->OnMouse({kWmLButtonUp, 0, x, y}).redraw);
    }
  }
  EXPECT_EQ(varied.lines, plain.lines);
  plain.session->LogReady(1, 2);
  varied.session->LogReady(1, 2);
  EXPECT_EQ(plain.lines.back(), R"({"event":"ready","mode":"five","window":1,"process":2,)"
                                R"("skin":"classic","scale":125,"glow":false,"noise":0})");
  EXPECT_EQ(varied.lines.back(), R"({"event":"ready","mode":"five","window":1,"process":2,)"
                                 R"("skin":"classic","scale":125,"glow":true,"noise":16})");
}

TEST(TableSimVariation, SessionRefusesNoiseOutOfRange) {
  const testing::SyntheticPictures synthetic;
  for (const int noise : {-1, 65, 1000}) {
    Options options;
    options.noise = noise;
    std::string error;
    EXPECT_FALSE(TableSession::Start(
        options, synthetic.Decoded(), [](const std::string&) {}, error));
    EXPECT_NE(error.find("noise"), std::string::npos) << error;
  }
}

#ifdef YF_TABLE_SIM_HAVE_PICTURES

PixelImage EightBit(const BgraImage& image) {
  PixelImage out;
  EXPECT_TRUE(FillPixelImage(image.view(), out));
  return out;
}

// How many of the picture's pixels differ at its place in `frame` by more
// than `tolerance` in some channel.
int Unlike(const BgraImage& frame, const Rect& place, const BgraImage& picture, int tolerance) {
  int unlike = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* got = frame.row(place.y + y) + 4 * (place.x + x);
      const uint8_t* want = picture.row(y) + 4 * x;
      bool alike = true;
      for (int c = 0; c < 3; ++c)
        alike = alike && std::abs(int{got[c]} - int{want[c]}) <= tolerance;
      unlike += !alike;
    }
  }
  return unlike;
}

struct Counts {
  int frames = 0;
  int exactFound = 0;
  double worstShareAt32 = 0;  // of a picture's pixels
  int worstUnlikeAt48 = 0;
};

// The gallery (all fifteen carried pictures) over two glow cycles, ten frames
// a second as the window shows them: what an exact search finds, and how
// far the true colours are from the carried pictures.
Counts MeasureGallery(bool glow, int noise) {
  std::string error;
  const std::optional<PictureSet> pictures = PictureSet::Decode(AllButtonTemplates(), error);
  EXPECT_TRUE(pictures) << error;
  std::vector<PixelImage> carried;
  for (const NamedTemplate& file : AllButtonTemplates()) {
    PixelImage image;
    EXPECT_TRUE(FillPixelImageFromBmp(file.bytes, image)) << file.name;
    carried.push_back(std::move(image));
  }
  Options options;
  options.mode = Mode::kGallery;
  options.glow = glow;
  options.noise = noise;
  options.seed = 3;
  auto session = TableSession::Start(
      options, *pictures, [](const std::string&) {}, error);
  EXPECT_TRUE(session) << error;
  Counts counts;
  if (!session) return counts;
  for (int n = 1; n <= 20; ++n) {
    session->ShowNextFrame(milliseconds(n * kVaryingFrameInterval.count() + 7 * n));
    const PixelImage image = EightBit(session->frame());
    for (const PlacedButton& placed : session->shown()) {
      const BgraImage& picture = pictures->picture(placed.button);
      const std::size_t index = static_cast<std::size_t>(placed.button);
      ++counts.frames;
      counts.exactFound += FindFirstTemplate(image.rows(), carried[index].rows()).has_value();
      const double share = static_cast<double>(Unlike(session->frame(), placed.rect, picture, 32)) /
                           (picture.width * picture.height);
      counts.worstShareAt32 = std::max(counts.worstShareAt32, share);
      counts.worstUnlikeAt48 =
          std::max(counts.worstUnlikeAt48, Unlike(session->frame(), placed.rect, picture, 48));
    }
  }
  return counts;
}

// The glow defeats the exact search in palette entries nearly always, while
// in true colours every picture stays alike within 32 but for a few percent
// of its pixels, and within 48 entirely.
TEST(TableSimGlow, CarriedPicturesAreMissedExactlyButStayNearInTrueColour) {
  const Counts glow = MeasureGallery(true, 0);
  ASSERT_EQ(glow.frames, 20 * static_cast<int>(kButtonCount));
  EXPECT_LE(glow.exactFound * 10, glow.frames) << glow.exactFound << " of " << glow.frames;
  EXPECT_LE(glow.worstShareAt32, 0.05);
  EXPECT_EQ(glow.worstUnlikeAt48, 0);

  // Noise of 12 is alike within 32 everywhere, and yet exactly nowhere.
  const Counts noise = MeasureGallery(false, 12);
  EXPECT_EQ(noise.exactFound, 0);
  EXPECT_EQ(noise.worstShareAt32, 0);
}

#endif

}  // namespace frame_variation_test
}  // namespace yunfan::table_sim

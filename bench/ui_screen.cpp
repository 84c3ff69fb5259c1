#include "bench/ui_screen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>

#include "bitmap/palette.h"
#include "bitmap/pixel_convert.h"

namespace yunfan::bench {
namespace {

// A deterministic desktop in BGRA, top row first: flat panels, gradients,
// toolbar and dialog buttons, lines of anti-aliased text and a photo-like
// region of noise. Only raw engine output is used, so the picture is the same
// with every standard library.
class ScreenPainter {
 public:
  ScreenPainter() : pixels_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4) {}

  std::vector<uint8_t> Paint() {
    Fill(0, 0, kScreenWidth, kScreenHeight, 0xF0F0F0);                    // desktop
    Gradient(0, 0, kScreenWidth, 32, 0x0A246A, 0xA6CAF0, 1, 0);           // title bar
    Fill(0, 32, 260, kScreenHeight - 32, 0xE3E7EE);                       // side panel
    Gradient(260, 32, kScreenWidth - 260, 48, 0xFFFFFF, 0xD4D0C8, 0, 1);  // toolbar
    for (int32_t i = 0; i < 14; ++i)
      Button(kToolbarButtonX + i * kToolbarButtonStep, kToolbarButtonY, 96, 32);
    Fill(260, kScreenHeight - 24, kScreenWidth - 260, 24, 0xD4D0C8);  // status bar
    Gradient(1300, 120, 560, 300, 0x3A6EA5, 0xF4B860, 1, 1);
    for (int32_t line = 0; line < 58; ++line) Text(300, 110 + line * 15, 900, 0x000000);
    for (int32_t line = 0; line < 40; ++line) Text(12, 50 + line * 20, 230, 0x1F3F7F);
    Photo(1300, 460, 560, 280);
    Fill(1300, 780, 560, 240, 0xFFFFFF);  // a dialog with a row of buttons
    Text(1320, 800, 520, 0x000000);
    for (int32_t i = 0; i < 5; ++i) Button(1320 + i * 106, 970, 96, 32);
    return std::move(pixels_);
  }

 private:
  void Put(int32_t x, int32_t y, uint32_t rgb) {
    uint8_t* pixel = pixels_.data() + (static_cast<std::size_t>(y) * kScreenWidth + x) * 4;
    pixel[0] = static_cast<uint8_t>(rgb);
    pixel[1] = static_cast<uint8_t>(rgb >> 8);
    pixel[2] = static_cast<uint8_t>(rgb >> 16);
    pixel[3] = 0xFF;
  }

  uint32_t Get(int32_t x, int32_t y) const {
    const uint8_t* pixel = pixels_.data() + (static_cast<std::size_t>(y) * kScreenWidth + x) * 4;
    return pixel[0] | pixel[1] << 8 | pixel[2] << 16;
  }

  static uint32_t Mix(uint32_t from, uint32_t to, int32_t step, int32_t steps) {
    uint32_t rgb = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int32_t a = from >> shift & 0xFF, b = to >> shift & 0xFF;
      rgb |= static_cast<uint32_t>(a + (b - a) * step / std::max(steps, 1)) << shift;
    }
    return rgb;
  }

  void Fill(int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t rgb) {
    for (int32_t y = y0; y < y0 + h; ++y)
      for (int32_t x = x0; x < x0 + w; ++x) Put(x, y, rgb);
  }

  // Colour changing along x (dx = 1), y (dy = 1) or both.
  void Gradient(int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t from, uint32_t to,
                int32_t dx, int32_t dy) {
    const int32_t steps = dx * (w - 1) + dy * (h - 1);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) Put(x0 + x, y0 + y, Mix(from, to, dx * x + dy * y, steps));
  }

  void Button(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    Fill(x0, y0, w, h, 0x7A7A7A);
    Fill(x0 + 1, y0 + 1, w - 2, h - 2, 0xE1E1E1);
    Text(x0 + 10, y0 + 11, w - 20, 0x000000);
  }

  // Glyphs of two or three strokes with an anti-aliased fringe, one empty
  // column apart and now and then a space.
  void Text(int32_t x0, int32_t y0, int32_t w, uint32_t ink) {
    for (int32_t cell = 0; cell + 7 <= w; cell += 7) {
      const uint32_t bits = static_cast<uint32_t>(random_());
      if (bits % 6 == 0) continue;
      std::array<std::array<uint8_t, 6>, 10> coverage{};
      for (uint32_t stroke = 0; stroke < 2 + (bits >> 3 & 1); ++stroke)
        AddStroke(coverage, bits >> (4 + 7 * stroke) & 0x7F);
      for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 6; ++x)
          if (coverage[y][x] != 0)
            Put(x0 + cell + x, y0 + y, Mix(Get(x0 + cell + x, y0 + y), ink, coverage[y][x], 3));
    }
  }

  static void AddStroke(std::array<std::array<uint8_t, 6>, 10>& coverage, uint32_t choice) {
    auto ink = [&](int32_t y, int32_t x, uint8_t level) {
      if (y >= 0 && y < 10 && x >= 0 && x < 6) coverage[y][x] = std::max(coverage[y][x], level);
    };
    if (choice & 1) {  // a stem
      const int32_t x = static_cast<int32_t>(choice >> 1) % 5;
      for (int32_t y = 1; y < 10; ++y) {
        ink(y, x, 3);
        ink(y, x + 1, 1);
      }
    } else {  // a bar
      const int32_t y = 1 + static_cast<int32_t>(choice >> 1) % 4 * 2;
      for (int32_t x = 0; x < 5; ++x) {
        ink(y, x, 3);
        ink(y + 1, x, 1);
      }
    }
  }

  // Slowly changing colour with per-pixel grain.
  void Photo(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t grain = static_cast<uint32_t>(random_());
        uint32_t rgb = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const int32_t phase = (x * (shift / 8 + 1) + y * (3 - shift / 8)) % 512;
          const int32_t base = 40 + std::abs(phase - 256) * 3 / 4;
          const int32_t noisy = base + static_cast<int32_t>(grain >> shift & 0x1F) - 16;
          rgb |= static_cast<uint32_t>(std::clamp(noisy, 0, 255)) << shift;
        }
        Put(x0 + x, y0 + y, rgb);
      }
    }
  }

  std::vector<uint8_t> pixels_;
  std::mt19937 random_{20240612};
};

}  // namespace

std::vector<uint8_t> PaintUiScreen() { return ScreenPainter().Paint(); }

std::vector<uint8_t> PaintUiScreenIndices() {
  const std::vector<uint8_t> bgra = PaintUiScreen();
  std::vector<uint8_t> bytes(std::size_t{kScreenStride} * kScreenHeight);
  // Walking the painted rows from the last one stores the bottom row first.
  const ConstPixelRows source{bgra.data() + std::size_t{kScreenWidth} * 4 * (kScreenHeight - 1),
                              -std::ptrdiff_t{kScreenWidth} * 4,
                              kScreenWidth,
                              kScreenHeight,
                              32,
                              {}};
  const PixelRows target{bytes.data(), kScreenStride, kScreenWidth, kScreenHeight, 8, Palette256()};
  if (!ConvertPixels(source, target)) std::abort();
  return bytes;
}

std::array<int64_t, 256> ByteCounts(std::span<const uint8_t> bytes) {
  std::array<int64_t, 256> counts{};
  for (const uint8_t byte : bytes) ++counts[byte];
  return counts;
}

uint8_t AbsentByte(const std::array<int64_t, 256>& counts) {
  const auto absent = std::ranges::find(counts, 0);
  if (absent == counts.end()) std::abort();
  return static_cast<uint8_t>(absent - counts.begin());
}

}  // namespace yunfan::bench

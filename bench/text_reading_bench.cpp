// Rendering text patterns and reading a number, the two costs a character
// reader pays on every image it is given.
//
// Rendering goes through the platform's real renderer and fonts, uncached:
// what a search pays the first time it meets a text. Reading takes a
// six-digit number drawn in the table's font over a 400 x 40 strip of the
// benchmark desktop (text, gradients, buttons around it), as a 32-bit BMP
// file, the form a capture of a window region has.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ui_screen.h"
#include "bitmap/bitmap_object.h"
#include "platform/text.h"
#include "vision/image_library.h"
#include "vision/recognition_object.h"
#include "vision/text_pattern_cache.h"

namespace yunfan {
namespace {

constexpr int32_t kDpi = 96;
constexpr uint32_t kGold = 0x00D7FF;  // 0x00BBGGRR

void Expect(bool holds) {
  if (!holds) std::abort();
}

TextStyle Song9(std::string_view text) {
  return StyleFromValues(text, kGold, 9, false, false, false, false, "宋体");
}

// Argument: the text, by index.
const std::vector<std::string> kTexts{"7", "1/10", "金币 12345", "快速加入牌桌金币"};

void BM_RenderTextPattern(benchmark::State& state) {
  const TextStyle style = Song9(kTexts[static_cast<std::size_t>(state.range(0))]);
  Expect(!RenderTextPattern(style, kDpi).foreground.empty());
  for (auto _ : state) benchmark::DoNotOptimize(RenderTextPattern(style, kDpi));
  state.SetLabel(style.text);
}
BENCHMARK(BM_RenderTextPattern)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The same through the shared cache, as a repeated search gets it.
void BM_CachedTextPattern(benchmark::State& state) {
  const TextStyle style = Song9(kTexts[3]);
  for (auto _ : state) benchmark::DoNotOptimize(SharedTextPatterns().Get(style, kDpi));
}
BENCHMARK(BM_CachedTextPattern)->Unit(benchmark::kMicrosecond);

// "123456" in gold, the table's font, over a strip of the desktop's text.
std::vector<uint8_t> NumberStrip() {
  constexpr int32_t kWidth = 400, kHeight = 40, kLeft = 1000, kTop = 96;
  const std::vector<uint8_t> screen = bench::PaintUiScreen();
  新位图操作类 strip;
  Expect(strip.CreateBlank(kWidth, kHeight, 32));
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint8_t* p = screen.data() +
                         (std::size_t(kTop + y) * bench::kScreenWidth + std::size_t(kLeft + x)) * 4;
      strip.WritePixel(x, y, uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
    }
  const TextStyle style = Song9("123456");
  const std::optional<TextGrid> glyphs = RenderTextCell(style, kDpi);
  Expect(glyphs.has_value());
  for (int32_t y = 0; y < glyphs->height; ++y)
    for (int32_t x = 0; x < glyphs->width; ++x)
      if (glyphs->at(x, y)) strip.WritePixel(150 + x, 14 + y, kGold);
  return strip.ToBmpFileBytes();
}

void BM_ReadNumberSixDigits(benchmark::State& state) {
  ImageLibrary::Start();
  {
    const std::vector<uint8_t> strip = NumberStrip();
    const FontDescription font{.size = 9, .faceName = "宋体"};
    识图3类 reader;
    Expect(reader.ReadNumber(strip, kGold, font) == 123456);
    for (auto _ : state) benchmark::DoNotOptimize(reader.ReadNumber(strip, kGold, font));
  }
  ImageLibrary::Stop();
}
BENCHMARK(BM_ReadNumberSixDigits)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yunfan

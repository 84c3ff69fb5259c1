// The exact template search for an absent template over a grid of screen and
// template sizes, each case timed beside a memchr over the same image bytes
// for a byte that does not occur (the cheapest conceivable full pass), the
// two calls alternating in one loop so that both see the same machine.
// Counters: search_us and memchr_us a call, and ratio = search / memchr.
// BM_AbsentTemplateSse2 runs the same cases without AVX2, as processors
// without it do.
//
// The screens are the benchmarks' full-HD desktop cut to the size from its
// top-left corner (title bar, side panel, toolbar buttons, lines of text), or
// for larger sizes the desktop repeated. The templates are cut from each
// screen where a user would cut them (a piece of a toolbar button, a whole
// button face, a block of text) and made absent by turning one text pixel
// into the fill, so every place is tried.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/image8.h"
#include "bench/ui_screen.h"
#include "vision/byte_rows.h"
#include "vision/template_search.h"

namespace yunfan {
namespace {

using bench::Cut;
using bench::Image8;
using bench::InkOutFirstTextPixel;

const Image8& Desktop() {
  static const Image8 desktop = [] {
    Image8 image(bench::kScreenWidth, bench::kScreenHeight);
    image.bytes = bench::PaintUiScreenIndices();
    return image;
  }();
  return desktop;
}

// The desktop's top-left width x height pixels, repeated where it is larger.
Image8 ScreenOfSize(int32_t width, int32_t height) {
  const Image8& desktop = Desktop();
  Image8 screen(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      screen.at(x, y) = desktop.at(x % desktop.width, y % desktop.height);
  return screen;
}

// Where each template is cut, all inside the smallest screen: the middle of
// the second toolbar button with a stroke of its label, the third button's
// face as the full-HD benchmark cuts it, and four lines of body text.
struct TemplateCut {
  int32_t x, y, width, height;
};
constexpr std::array<TemplateCut, 3> kCuts = {{
    {bench::kToolbarButtonX + bench::kToolbarButtonStep + 8, bench::kToolbarButtonY + 4, 16, 16},
    {bench::kToolbarButtonX + 2 * bench::kToolbarButtonStep + 6, bench::kToolbarButtonY + 4, 43,
     22},
    {320, 200, 200, 64},
}};

struct ScreenSize {
  int32_t width, height;
};
constexpr std::array<ScreenSize, 5> kScreens = {
    {{640, 480}, {800, 600}, {1280, 720}, {1920, 1080}, {3840, 2160}}};

// `wide`: whether the search may use AVX2 where the processor has it; the
// SSE2 code is what processors without it run.
void BM_AbsentTemplate(benchmark::State& state, ScreenSize size, TemplateCut cut, bool wide) {
  const Image8 screen = ScreenOfSize(size.width, size.height);
  Image8 templ = Cut(screen, cut.x, cut.y, cut.width, cut.height);
  InkOutFirstTextPixel(templ);
  if (FindFirstTemplateReference(screen.rows(), templ.rows())) {
    state.SkipWithError("the changed template still occurs");
    return;
  }
  const uint8_t absentByte = bench::AbsentByte(bench::ByteCounts(screen.bytes));
  AllowWideVectorsInTemplateSearch(wide);

  using Clock = std::chrono::steady_clock;
  Clock::duration searching{}, scanning{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(FindFirstTemplate(screen.rows(), templ.rows()));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(std::memchr(screen.bytes.data(), absentByte, screen.bytes.size()));
    const auto end = Clock::now();
    searching += middle - start;
    scanning += end - middle;
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  const auto micros = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["search_us"] = micros(searching);
  state.counters["memchr_us"] = micros(scanning);
  state.counters["ratio"] = static_cast<double>(searching.count()) /
                            static_cast<double>(std::max<Clock::rep>(scanning.count(), 1));
  AllowWideVectorsInTemplateSearch(true);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const bool wide : {true, false}) {
    for (const ScreenSize& size : kScreens) {
      for (const TemplateCut& cut : kCuts) {
        const std::string name =
            std::string(wide ? "BM_AbsentTemplate/" : "BM_AbsentTemplateSse2/") +
            std::to_string(size.width) + "x" + std::to_string(size.height) + "/" +
            std::to_string(cut.width) + "x" + std::to_string(cut.height);
        benchmark::RegisterBenchmark(name.c_str(), BM_AbsentTemplate, size, cut, wide)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace yunfan

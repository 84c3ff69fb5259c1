// Text pattern search through a full-HD screen capture of 8-bit palette
// indices, against a memchr over the same bytes for a byte that does not
// occur (the cheapest conceivable full pass).
//
// The pattern is four characters of a 12-pixel font in black, the colour of
// the screen's many lines of text, so that the anchor's value is common and
// every text pixel is a candidate; the text itself is nowhere on the screen,
// so every candidate is tried.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/ui_screen.h"
#include "bitmap/nearest_colour.h"
#include "core/text_grid.h"
#include "vision/text_pattern.h"
#include "vision/text_search.h"

namespace yunfan {
namespace {

constexpr int32_t kWidth = bench::kScreenWidth;
constexpr int32_t kHeight = bench::kScreenHeight;
// "1234" as a 12-pixel font draws it: a cell 12 high and 4 x 12 / 2 wide,
// the glyphs 6 wide with their baseline above the two bottom rows.
TextGrid FourCharacters() {
  const char* rows[] = {
      "........................",  //
      "..#....####..####.....#.",  //
      ".##...#....#.....#...##.",  //
      "..#........#.....#..#.#.",  //
      "..#.......#...###..#..#.",  //
      "..#......#.......#.#####",  //
      "..#.....#........#....#.",  //
      "..#....#....#....#....#.",  //
      ".###..######.####.....#.",  //
      "........................",  //
      "........................",  //
      "........................",  //
  };
  TextGrid grid;
  grid.width = 24;
  grid.height = 12;
  for (const char* row : rows)
    for (int32_t x = 0; x < grid.width; ++x) grid.lit.push_back(row[x] == '#' ? 1 : 0);
  return grid;
}

struct Scene {
  std::vector<uint8_t> screen = bench::PaintUiScreenIndices();
  TextPattern pattern = BuildTextPattern(FourCharacters());
  uint8_t black = NearestPalette256Index(0, 0, 0);
  uint8_t absentByte = 0;

  Scene() {
    const std::array<int64_t, 256> counts = bench::ByteCounts(screen);
    absentByte = bench::AbsentByte(counts);
    // Black is common, the text is absent.
    Expect(counts[black] > 10000);
    std::vector<Point> found;
    Expect(SearchAllTextPatternsReference(rows(), pattern, black, 1, 0, 0, found) == 0);
  }

  ByteRows rows() const { return *PixelBytesRows(screen, kWidth, kHeight); }

  static void Expect(bool holds) {
    if (!holds) std::abort();
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

void BM_TextMemchrAbsentByte(benchmark::State& state) {
  const Scene& scene = TheScene();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        std::memchr(scene.screen.data(), scene.absentByte, scene.screen.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene.screen.size()));
}
BENCHMARK(BM_TextMemchrAbsentByte)->Unit(benchmark::kMicrosecond);

// Argument: the tolerance.
void BM_SearchTextPatternAbsent(benchmark::State& state) {
  const Scene& scene = TheScene();
  const auto tolerance = static_cast<int32_t>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        SearchTextPattern(scene.rows(), scene.pattern, scene.black, tolerance, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene.screen.size()));
}
BENCHMARK(BM_SearchTextPatternAbsent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SearchTextPatternExactAbsent(benchmark::State& state) {
  const Scene& scene = TheScene();
  std::vector<Point> found;
  for (auto _ : state) {
    SearchTextPatternExact(scene.rows(), scene.pattern, scene.black, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_SearchTextPatternExactAbsent)->Unit(benchmark::kMicrosecond);

// The plain search, for scale.
void BM_SearchTextPatternReferenceAbsent(benchmark::State& state) {
  const Scene& scene = TheScene();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        SearchTextPatternReference(scene.rows(), scene.pattern, scene.black, 0, 0));
}
BENCHMARK(BM_SearchTextPatternReferenceAbsent)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yunfan

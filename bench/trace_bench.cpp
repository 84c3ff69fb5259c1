// The pass trace's two costs: what a pass pays to hand a record over (the
// copy of its 800 x 600 capture and Add), and what the trace's own thread
// pays to write one (the marks, the PNG, the picture file, the line appended
// to trace.jsonl and index.html with its bounded number of passes, with the
// default number of passes kept).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "app/pass_trace.h"
#include "bench/ui_screen.h"
#include "platform/picture.h"

namespace yunfan {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 800, kHeight = 600;

// A table-sized part of the desktop, with its toolbar, text and noise, as
// the view a capture hands over.
const std::vector<uint8_t>& Desktop() {
  static const std::vector<uint8_t> frame = bench::PaintUiScreen();
  return frame;
}

BgraView CaptureView() {
  constexpr int32_t kLeft = 200, kTop = 20;
  constexpr std::ptrdiff_t kStride = std::ptrdiff_t{bench::kScreenWidth} * 4;
  return {Desktop().data() + kTop * kStride + kLeft * 4, kStride, kWidth, kHeight};
}

// What a pass builds: its searches, its clicks and a copy of the capture,
// made by the trace.
PassRecord MakeRecord(int64_t pass, PassTrace& trace, const BgraView& capture) {
  PassRecord record;
  record.pass = pass;
  record.when = std::chrono::system_clock::now();
  record.table = WindowHandle(4194311);
  record.searches = {{"QuickJoinTemplate", {128, 36}, 96, 32},
                     {"HintTemplate", {348, 36}, 96, 32},
                     {"Chip7Template", {}, 40, 40}};
  record.clicks = {{{128, 36}, true}};
  record.health = "ok";
  record.capture = trace.CopyCapture(capture);
  return record;
}

class TraceDirectory {
 public:
  TraceDirectory()
      : path_(fs::temp_directory_path() /
              ("yf-trace-bench-" + std::to_string(std::random_device()()))) {
    fs::remove_all(path_);
  }
  ~TraceDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_TraceHandOver(benchmark::State& state) {
  const TraceDirectory directory;
  std::string why;
  auto trace = PassTrace::Open(directory.path(), PassTrace::kDefaultKeep, why);
  if (!trace) {
    state.SkipWithError(why.c_str());
    return;
  }
  const BgraView capture = CaptureView();
  int64_t pass = 0;
  for (auto _ : state) {
    trace->Add(MakeRecord(++pass, *trace, capture));
    // The writer is let catch up untimed, so no record is dropped and the
    // queue stays as short as a pass's pace keeps it.
    if (pass % 8 == 0) {
      state.PauseTiming();
      trace->Flush();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TraceHandOver)->Unit(benchmark::kMicrosecond);

void BM_TraceWriteOneRecord(benchmark::State& state) {
  const TraceDirectory directory;
  std::string why;
  auto trace = PassTrace::Open(directory.path(), PassTrace::kDefaultKeep, why);
  if (!trace) {
    state.SkipWithError(why.c_str());
    return;
  }
  const BgraView capture = CaptureView();
  int64_t pass = 0;
  // A full trace first, so every write also deletes the oldest picture and
  // writes the page at its full length.
  while (pass < PassTrace::kDefaultKeep) {
    trace->Add(MakeRecord(++pass, *trace, capture));
    trace->Flush();
  }
  for (auto _ : state) {
    state.PauseTiming();
    PassRecord record = MakeRecord(++pass, *trace, capture);
    state.ResumeTiming();
    trace->Add(std::move(record));
    trace->Flush();
  }
  if (std::string failure = trace->LastWriteFailure(); !failure.empty())
    state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_TraceWriteOneRecord)->Unit(benchmark::kMillisecond);

// The PNG alone, the largest part of a write.
void BM_TraceEncodePng(benchmark::State& state) {
  const BgraView capture = CaptureView();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> png = platform::EncodePng(capture);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TraceEncodePng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace yunfan

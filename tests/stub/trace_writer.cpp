// Writes a small trace for the page test: three passes over a made-up table
// capture whose felt is a colour the page itself never uses, so a screenshot
// shows whether the pictures were drawn.
//
//   trace_writer DIR
#include <cstdio>
#include <string>

#include "app/pass_trace.h"

namespace {

using namespace yunfan;

// Colours are 0xRRGGBB.
constexpr uint32_t kFelt = 0x2E8B57;
constexpr uint32_t kButton = 0xD9A441;
constexpr uint32_t kCard = 0xF4F1E8;

// Does no clipping, so the rectangle must lie inside the image.
void Fill(BgraImage& image, int32_t left, int32_t top, int32_t width, int32_t height,
          uint32_t rgb) {
  for (int32_t y = top; y < top + height; ++y)
    for (int32_t x = left; x < left + width; ++x) {
      // Four bytes a pixel, blue first: kFelt is stored as 57 8B 2E 00.
      uint8_t* p = image.row(y) + 4 * x;
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
      p[3] = 0;
    }
}

BgraImage Table() {
  BgraImage image;
  image.width = 200;
  image.height = 150;
  // Sized before the first Fill, which writes straight into the rows.
  image.pixels.resize(image.stride() * 150);
  Fill(image, 0, 0, 200, 150, kFelt);
  // Left edges run 30, 58, 86, 114, 142, with 6 pixels between cards; the last ends at 164.
  for (int32_t card = 0; card < 5; ++card) Fill(image, 30 + card * 28, 30, 22, 32, kCard);
  Fill(image, 20, 110, 60, 20, kButton);   // QuickJoin, found at its centre (50, 120)
  // Its centre is (150, 120), the point main records for HintTemplate.
  Fill(image, 120, 110, 60, 20, kButton);  // Hint
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trace_writer DIR\n");
    return 2;
  }
  std::string why;
  auto trace = PassTrace::Open(argv[1], 10, why);
  if (!trace) {
    std::fprintf(stderr, "trace_writer: %s\n", why.c_str());
    return 1;
  }
  const auto start = std::chrono::system_clock::now();
  for (int64_t pass = 1; pass <= 3; ++pass) {
    PassRecord record;
    record.pass = pass;
    // The times are computed, 700, 1400 and 2100 ms after the start, so nothing has to sleep.
    record.when = start + std::chrono::milliseconds(700 * pass);
    record.table = WindowHandle(4194311);
    record.capture = Table();
    record.searches.push_back({"QuickJoinTemplate", {50, 120}, 60, 20});
    // Only pass 2 has a point for this search; the others record a default MatchPoint.
    record.searches.push_back(
        {"HintTemplate", pass == 2 ? MatchPoint{150, 120} : MatchPoint{}, 60, 20});
    record.clicks.push_back({{50, 120}, true});
    if (pass == 2) record.clicks.push_back({{150, 120}, false});
    // Pass 3 carries quotes, angle brackets and an ampersand, which HTML shows properly only when
    // escaped.
    record.health = pass == 3 ? "capture all one colour <\"black\"> & maybe covered" : "ok";
    trace->Add(std::move(record));
  }
  // Flushed first, so that the failure asked for next covers all three passes.
  trace->Flush();
  const std::string failure = trace->LastWriteFailure();
  if (!failure.empty()) {
    std::fprintf(stderr, "trace_writer: %s\n", failure.c_str());
    return 1;
  }
  return 0;
}

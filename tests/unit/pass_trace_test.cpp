#include "app/pass_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/capture_drawing.h"
#include "platform/picture.h"
#include "tests/support/json_lines.h"

namespace yunfan {
namespace pass_trace_test {

namespace fs = std::filesystem;
using testing_support::Json;
using testing_support::ParseJson;

// A directory of the test's own, gone afterwards; several builds' tests may
// run at once.
class TraceDirectory {
 public:
  explicit TraceDirectory(const std::string& name)
      : path_(fs::temp_directory_path() /
              ("yf-trace-" + name + "-" + std::to_string(std::random_device()()))) {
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

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<Json> Lines(const fs::path& directory) {
  std::vector<Json> lines;
  std::istringstream text(ReadAll(directory / "trace.jsonl"));
  for (std::string line; std::getline(text, line);) {
    auto json = ParseJson(line);
    EXPECT_TRUE(json.has_value()) << line;
    if (json) lines.push_back(std::move(*json));
  }
  return lines;
}

std::set<std::string> Pictures(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  return names;
}

// A capture of one colour, which tells the passes' pictures apart.
BgraImage Capture(int32_t width, int32_t height, uint8_t shade) {
  BgraImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(image.stride() * static_cast<std::size_t>(height), shade);
  return image;
}

PassRecord Record(int64_t pass, bool withCapture = true) {
  PassRecord record;
  record.pass = pass;
  record.when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'123));
  record.table = WindowHandle(4194311);
  record.searches = {{"QuickJoinTemplate", {30, 20}, 16, 10}, {"HintTemplate", {}, 8, 8}};
  record.clicks = {{{30, 20}, true}, {{5, 5}, false}};
  record.health = "ok";
  if (withCapture) record.capture = Capture(64, 48, static_cast<uint8_t>(pass * 10));
  return record;
}

std::string PictureOf(int64_t pass) {
  char name[32];
  std::snprintf(name, sizeof name, "pass-%06d.png", static_cast<int>(pass));
  return name;
}

std::unique_ptr<PassTrace> OpenTrace(const fs::path& directory, int32_t keep) {
  std::string why;
  auto trace = PassTrace::Open(directory, keep, why);
  EXPECT_NE(trace, nullptr) << why;
  return trace;
}

TEST(PassTraceTest, KeepsOnlyTheNewestPasses) {
  const TraceDirectory directory("keep");
  constexpr int32_t kKeep = 4;
  auto trace = OpenTrace(directory.path(), kKeep);
  ASSERT_NE(trace, nullptr);
  for (int64_t pass = 1; pass <= 3 * kKeep; ++pass) trace->Add(Record(pass));
  trace->Flush();
  EXPECT_EQ(trace->LastWriteFailure(), "");

  EXPECT_EQ(Pictures(directory.path()),
            (std::set<std::string>{"pass-000009.png", "pass-000010.png", "pass-000011.png",
                                   "pass-000012.png"}));
  const std::vector<Json> lines = Lines(directory.path());
  ASSERT_EQ(lines.size(), 4u);
  for (int32_t i = 0; i < kKeep; ++i) {
    EXPECT_EQ(lines[i]["pass"].number(), 9 + i);
    EXPECT_EQ(lines[i]["picture"].text(), PictureOf(9 + i));
  }

  // The page shows those four, newest first, and no other picture.
  const std::string page = ReadAll(directory.path() / "index.html");
  std::size_t previous = 0;
  for (int64_t pass = 12; pass >= 9; --pass) {
    const std::size_t at = page.find("src=\"" + PictureOf(pass) + "\"");
    ASSERT_NE(at, std::string::npos) << pass;
    EXPECT_GT(at, previous) << pass;
    previous = at;
  }
  EXPECT_EQ(page.find("pass-000008.png"), std::string::npos);
}

TEST(PassTraceTest, LineHoldsWhatThePassSawAndDid) {
  const TraceDirectory directory("line");
  {
    auto trace = OpenTrace(directory.path(), 10);
    ASSERT_NE(trace, nullptr);
    trace->Add(Record(7));
    trace->Add(Record(8, false));
  }  // closing writes what was handed over
  const std::vector<Json> lines = Lines(directory.path());
  ASSERT_EQ(lines.size(), 2u);
  const Json& line = lines[0];
  EXPECT_EQ(line["pass"].number(), 7);
  EXPECT_EQ(line["time"].text(), "2023-11-14T22:13:20.123Z");
  EXPECT_EQ(line["table"].number(), 4194311);
  const Json::Array& searches = line["searches"].array();
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[0]["picture"].text(), "QuickJoinTemplate");
  EXPECT_TRUE(std::get<bool>(searches[0]["found"].value));
  EXPECT_EQ(searches[0]["x"].number(), 30);
  EXPECT_EQ(searches[0]["y"].number(), 20);
  EXPECT_FALSE(std::get<bool>(searches[1]["found"].value));
  EXPECT_EQ(searches[1]["x"].number(), -1);
  const Json::Array& clicks = line["clicks"].array();
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1]["x"].number(), 5);
  EXPECT_TRUE(std::get<bool>(clicks[0]["posted"].value));
  EXPECT_FALSE(std::get<bool>(clicks[1]["posted"].value));
  EXPECT_EQ(line["health"].text(), "ok");
  EXPECT_EQ(line["picture"].text(), "pass-000007.png");
  // Without a capture there is no picture.
  EXPECT_TRUE(lines[1]["picture"].isNull());
  EXPECT_EQ(Pictures(directory.path()), std::set<std::string>{"pass-000007.png"});
}

TEST(PassTraceTest, PictureIsTheCaptureWithTheMarks) {
  const TraceDirectory directory("picture");
  auto trace = OpenTrace(directory.path(), 10);
  ASSERT_NE(trace, nullptr);
  trace->Add(Record(3));
  trace->Flush();
  const std::string bytes = ReadAll(directory.path() / "pass-000003.png");
  const auto picture =
      platform::DecodePicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  ASSERT_TRUE(picture.has_value());
  const BgraImage& image = picture->image;
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 48);
  const auto rgb = [&](int32_t x, int32_t y) {
    const uint8_t* p = image.row(y) + 4 * x;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  };
  EXPECT_EQ(rgb(63, 47), 0x1E1E1Eu);  // the capture itself
  // The 16 x 10 box centred on (30, 20) spans columns 22 to 37 and rows 16
  // to 25; its frame lies just outside.
  EXPECT_EQ(rgb(21, 17), kFoundMarkRgb);
  EXPECT_EQ(rgb(38, 17), kFoundMarkRgb);
  EXPECT_EQ(rgb(24, 26), kFoundMarkRgb);
  EXPECT_EQ(rgb(30, 20), kClickMarkRgb);
  EXPECT_EQ(rgb(5, 3), kMissingMarkRgb);  // the refused click's arm
}

TEST(PassTraceTest, TextsFromOutsideAreEscaped) {
  const TraceDirectory directory("escape");
  const std::string hostile = "<script>alert(\"x\")</script> & 'q' \\ 快";
  auto trace = OpenTrace(directory.path(), 10);
  ASSERT_NE(trace, nullptr);
  PassRecord record = Record(1);
  record.health = hostile;
  record.searches[0].picture = "<img src=x>\"名\"";
  trace->Add(std::move(record));
  trace->Flush();

  const std::vector<Json> lines = Lines(directory.path());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["health"].text(), hostile);
  EXPECT_EQ(lines[0]["searches"].array()[0]["picture"].text(), "<img src=x>\"名\"");

  const std::string page = ReadAll(directory.path() / "index.html");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;"),
            std::string::npos);
  EXPECT_NE(page.find("快"), std::string::npos);
}

TEST(PassTraceTest, AddsFromSeveralThreadsAllArrive) {
  const TraceDirectory directory("threads");
  constexpr int kThreads = 3, kEach = 8;
  auto trace = OpenTrace(directory.path(), 100);
  ASSERT_NE(trace, nullptr);
  {
    std::vector<std::jthread> adders;
    for (int t = 0; t < kThreads; ++t)
      adders.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) trace->Add(Record(t * kEach + i + 1, false));
      });
  }
  trace->Flush();
  std::set<int64_t> passes;
  for (const Json& line : Lines(directory.path())) passes.insert(line["pass"].number());
  EXPECT_EQ(passes.size(), std::size_t{kThreads * kEach});
}

TEST(PassTraceTest, CopyCaptureCopiesTheViewWhateverMemoryItReuses) {
  const TraceDirectory directory("copy");
  auto trace = OpenTrace(directory.path(), 10);
  ASSERT_NE(trace, nullptr);
  // Rows longer than their pixels, each byte its own value.
  constexpr int32_t kWidth = 10, kHeight = 7, kStride = 48;
  std::vector<uint8_t> rows(kStride * kHeight);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + 1);
  const BgraView view{rows.data(), kStride, kWidth, kHeight};
  // The first copy is fresh; the others reuse written records' pixels, one
  // larger than the view and one of the view's own size.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    BgraImage copy = trace->CopyCapture(view);
    ASSERT_EQ(copy.width, kWidth);
    ASSERT_EQ(copy.height, kHeight);
    ASSERT_EQ(copy.pixels.size(), std::size_t{kWidth * 4 * kHeight});
    for (int32_t y = 0; y < kHeight; ++y)
      EXPECT_TRUE(std::equal(copy.row(y), copy.row(y) + kWidth * 4, view.row(y))) << y;
    PassRecord record = Record(round + 1);
    if (round > 0) record.capture = std::move(copy);
    trace->Add(std::move(record));
    trace->Flush();
  }
  EXPECT_TRUE(trace->CopyCapture({rows.data(), kStride, 0, kHeight}).empty());
  EXPECT_TRUE(trace->CopyCapture({nullptr, kStride, kWidth, kHeight}).empty());
}

TEST(PassTraceTest, OpenSaysWhyItCannot) {
  const TraceDirectory directory("refused");
  fs::create_directories(directory.path());
  const fs::path file = directory.path() / "a-file";
  std::ofstream(file) << "x";
  const struct Case {
    const char* name;
    fs::path where;
    int32_t keep;
  } cases[] = {
      {"under a regular file", file / "trace", 10},
      {"a regular file", file, 10},
      {"nothing to keep", directory.path() / "trace", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(PassTrace::Open(c.where, c.keep, why), nullptr);
    EXPECT_NE(why, "");
  }
}

TEST(PassTraceTest, WriteFailureIsRememberedAndWritingGoesOn) {
  const TraceDirectory directory("gone");
  auto trace = OpenTrace(directory.path(), 10);
  ASSERT_NE(trace, nullptr);
  fs::remove_all(directory.path());
  std::ofstream(directory.path()) << "in the way";
  trace->Add(Record(1));
  trace->Flush();
  EXPECT_NE(trace->LastWriteFailure(), "");
  fs::remove(directory.path());
  fs::create_directories(directory.path());
  trace->Add(Record(2));
  trace->Flush();
  EXPECT_EQ(Lines(directory.path()).size(), 2u);
}

}  // namespace
}  // namespace yunfan

#include "app/pass_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/activity_log.h"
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
  record.clicks = {{{30, 20}, true}, {{5, 5}, false}, {{-1, -1}, true}};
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
  // Every pass has its line; those of the first eight name pictures that
  // are gone.
  const std::vector<Json> lines = Lines(directory.path());
  ASSERT_EQ(lines.size(), std::size_t{3 * kKeep});
  for (int32_t i = 0; i < 3 * kKeep; ++i) {
    EXPECT_EQ(lines[i]["pass"].number(), 1 + i);
    EXPECT_EQ(lines[i]["picture"].text(), PictureOf(1 + i));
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
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[1]["x"].number(), 5);
  EXPECT_TRUE(std::get<bool>(clicks[0]["posted"].value));
  EXPECT_FALSE(std::get<bool>(clicks[1]["posted"].value));
  // A click at a picture not found says what it is, in the line and on the
  // page: the cycle clicks some buttons whether or not they were found.
  EXPECT_TRUE(std::get<bool>(clicks[0]["found"].value));
  EXPECT_FALSE(std::get<bool>(clicks[2]["found"].value));
  EXPECT_EQ(clicks[2]["x"].number(), -1);
  EXPECT_EQ(clicks[2]["why"].text(), kClickOfAPictureNotFound);
  EXPECT_NE(ReadAll(directory.path() / "index.html")
                .find("click at -1 -1 (a picture not found, clicked all the same"),
            std::string::npos);
  EXPECT_EQ(line["health"].text(), "ok");
  EXPECT_EQ(line["picture"].text(), "pass-000007.png");
  // Without a capture there is no picture.
  EXPECT_TRUE(lines[1]["picture"].isNull());
  EXPECT_EQ(Pictures(directory.path()), std::set<std::string>{"pass-000007.png"});
}

// A picture found only by the near search carries how many of its pixels
// were unlike and the scale, in the line and on the page; an exact find
// carries neither.
TEST(PassTraceTest, NearFindSaysUnlikeAndScale) {
  const TraceDirectory directory("near");
  {
    auto trace = OpenTrace(directory.path(), 10);
    ASSERT_NE(trace, nullptr);
    PassRecord record = Record(3);
    record.searches.push_back({"Chip7Template", {200, 100}, 39, 23, true, 17, 125});
    trace->Add(std::move(record));
  }
  const std::vector<Json> lines = Lines(directory.path());
  ASSERT_EQ(lines.size(), 1u);
  const Json::Array& searches = lines[0]["searches"].array();
  ASSERT_EQ(searches.size(), 3u);
  EXPECT_TRUE(searches[0]["unlike"].isNull());
  EXPECT_TRUE(std::get<bool>(searches[2]["found"].value));
  EXPECT_TRUE(std::get<bool>(searches[2]["near"].value));
  EXPECT_EQ(searches[2]["unlike"].number(), 17);
  EXPECT_EQ(searches[2]["scale"].number(), 125);
  EXPECT_NE(ReadAll(directory.path() / "index.html")
                .find("Chip7Template near 200 100, 17 of 897 pixels unlike (scale 125)"),
            std::string::npos);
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
      {"more than a night's trace holds", directory.path() / "trace", PassTrace::kMaxKeep + 1},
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

// Every file under the directory with its bytes, links as where they lead.
std::map<std::string, std::string> Contents(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string name = fs::relative(entry.path(), directory).generic_string();
    if (entry.is_symlink())
      files[name] = "-> " + fs::read_symlink(entry.path()).generic_string();
    else if (entry.is_regular_file())
      files[name] = ReadAll(entry.path());
  }
  return files;
}

void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A directory of the user's is never written in: not a file of it changes,
// and the open says why.
TEST(PassTraceTest, DirectoryATraceDidNotMakeIsRefusedUntouched) {
  const TraceDirectory directory("foreign");
  const struct Case {
    const char* name;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"a page of the user's", {{"index.html", "<p>my own page</p>"}}},
      {"pictures named like the trace's", {{"pass-000001.png", "mine"}, {"trace.jsonl", "{}"}}},
      {"a file of another name", {{"notes.txt", "keep me"}}},
      {"a marker without the signature",
       {{"yunfan-trace.tag", "something else\n"}, {"index.html", "mine"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path where = directory.path() / c.name;
    fs::create_directories(where);
    for (const auto& [name, text] : c.files) WriteFile(where / name, text);
    std::string why;
    EXPECT_EQ(PassTrace::Open(where, 10, why), nullptr);
    EXPECT_NE(why.find("no trace made it"), std::string::npos) << why;
    EXPECT_EQ(Contents(where), c.files);
  }
}

// New, empty, or made by a trace: taken. In a trace's directory the earlier
// run's pictures go and its files are replaced; files of other names stay.
TEST(PassTraceTest, NewEmptyOrTracedDirectoryIsTaken) {
  const TraceDirectory directory("taken");
  fs::create_directories(directory.path() / "empty");
  for (const char* name : {"new/deeper", "empty"}) {
    SCOPED_TRACE(name);
    auto trace = OpenTrace(directory.path() / name, 10);
    ASSERT_NE(trace, nullptr);
    trace->Add(Record(1));
    trace->Flush();
    EXPECT_EQ(trace->LastWriteFailure(), "");
    EXPECT_EQ(Pictures(directory.path() / name), std::set<std::string>{"pass-000001.png"});
  }

  const fs::path traced = directory.path() / "empty";
  WriteFile(traced / "notes.txt", "the user's");
  WriteFile(traced / "pass-000002.png.0123456789abcdef.tmp", "left by a killed writer");
  auto trace = OpenTrace(traced, 10);
  ASSERT_NE(trace, nullptr);
  trace->Flush();
  EXPECT_EQ(Pictures(traced), std::set<std::string>{});
  EXPECT_TRUE(Lines(traced).empty());
  EXPECT_EQ(ReadAll(traced / "notes.txt"), "the user's");
  EXPECT_FALSE(fs::exists(traced / "pass-000002.png.0123456789abcdef.tmp"));
}

#ifndef _WIN32
// A link planted under a name a trace writes, or once wrote through (NAME.tmp
// beside each file), is never written through: the file it leads to stays
// as it was.
TEST(PassTraceTest, LinkPlantedInTheDirectoryIsNotWrittenThrough) {
  const TraceDirectory directory("planted");
  const fs::path traced = directory.path() / "trace";
  const fs::path victim = directory.path() / "victim.txt";
  { OpenTrace(traced, 10); }  // a directory a trace made
  WriteFile(victim, "the victim's own");
  for (const char* name : {"index.html.tmp", "trace.jsonl.tmp", "pass-000001.png.tmp",
                           "trace.jsonl", "index.html", "pass-000001.png"}) {
    fs::remove(traced / name);
    fs::create_symlink(victim, traced / name);
  }
  {
    auto trace = OpenTrace(traced, 10);
    ASSERT_NE(trace, nullptr);
    trace->Add(Record(1));
    trace->Flush();
    EXPECT_EQ(trace->LastWriteFailure(), "");
  }
  EXPECT_EQ(ReadAll(victim), "the victim's own");
  EXPECT_EQ(Lines(traced).size(), 1u);
  EXPECT_FALSE(fs::is_symlink(traced / "pass-000001.png"));
}
#endif

// What a pass writes does not grow with the number kept: the page shows a
// bounded number of passes, and trace.jsonl is appended to in place (a
// second name for the file sees every later line), not written anew.
TEST(PassTraceTest, PassWritesTheSameWhateverIsKept) {
  constexpr int kPasses = 80;
  constexpr std::size_t kPageBound = 50;
  for (const int32_t keep : {kPasses, PassTrace::kMaxKeep}) {
    SCOPED_TRACE(keep);
    const TraceDirectory directory("bounded-" + std::to_string(keep));
    auto trace = OpenTrace(directory.path(), keep);
    ASSERT_NE(trace, nullptr);
    trace->Add(Record(1, false));
    trace->Flush();
    const fs::path sameFile = directory.path() / "first-name-of-trace.jsonl";
    fs::create_hard_link(directory.path() / "trace.jsonl", sameFile);
    // Handed over a few at a time, as passes come, so that none is dropped.
    for (int64_t pass = 2; pass <= kPasses; ++pass) {
      trace->Add(Record(pass, false));
      if (pass % 8 == 0) trace->Flush();
    }
    trace->Flush();
    EXPECT_EQ(trace->LastWriteFailure(), "");

    std::istringstream lines(ReadAll(sameFile));
    int64_t expected = 1;
    for (std::string line; std::getline(lines, line); ++expected)
      EXPECT_EQ(ParseJson(line).value()["pass"].number(), expected);
    EXPECT_EQ(expected, kPasses + 1);

    const std::string page = ReadAll(directory.path() / "index.html");
    std::size_t entries = 0;
    for (std::size_t at = page.find("class=\"pass\""); at != std::string::npos;
         at = page.find("class=\"pass\"", at + 1))
      ++entries;
    EXPECT_EQ(entries, kPageBound);
    EXPECT_NE(page.find("<b>pass " + std::to_string(kPasses) + "</b>"), std::string::npos);
    EXPECT_EQ(page.find("<b>pass " + std::to_string(kPasses - kPageBound) + "</b>"),
              std::string::npos);
    EXPECT_NE(page.find("href=\"trace.jsonl\""), std::string::npos);
  }
}

}  // namespace pass_trace_test
}  // namespace yunfan

// yfvision's window, capture and click commands against real windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "bitmap/bitmap_object.h"
#include "platform/grab.h"
#include "platform/window.h"
#include "tests/support/table_sim.h"
#include "tests/support/yfvision_run.h"
#include "tools/yfvision/cli.h"
#include "vision/image_library.h"

namespace yunfan {
namespace yfvision_window_test {

using testing_support::TableSim;

using Outcome = testing_support::YfvisionOutcome;

// Arguments are the words after the program's name; the outcome holds the exit code and both
// output streams, which is all these tests judge the tool by.
Outcome Yfvision(const std::vector<std::string>& arguments) {
  return testing_support::RunYfvision(arguments);
}

TEST(YfvisionWindowTest, WindowCaptureAndClick) {
  ImageLibrary::Start();
  const auto sim = TableSim::Start({"--mode", "five"});
  ASSERT_NE(sim, nullptr);
  // The simulator's own handle, in decimal, is both the answer expected from window and the input
  // for capture and click. The later steps therefore don't depend on what the lookup printed.
  const std::string frame = std::to_string(sim->gameFrame().value());

  // Class comes first, then title, for the outer window and again after --child. The outer title
  // ends in a space, which is part of what must match.
  const Outcome window = Yfvision(
      {"window", "qmzr3.14159265358979323846264338", "斗牛1百场 ", "--child", "HELLO", "游戏框架"});
  EXPECT_EQ(window.code, 0);
  EXPECT_EQ(window.out, frame + "\n");
  // The title without its last space finds nothing, and says what was near.
  const Outcome nearTitle = Yfvision({"window", "qmzr3.14159265358979323846264338", "斗牛1百场"});
  // Not found is exit 1, and the plain form still prints a handle of 0. With --json the same miss
  // prints nothing on standard output.
  EXPECT_EQ(nearTitle.code, 1);
  EXPECT_EQ(nearTitle.out, "0\n");
  EXPECT_NE(nearTitle.err.find("one is titled '斗牛1百场 ' (spaces count)"), std::string::npos)
      << nearTitle.err;

  const auto path = std::filesystem::temp_directory_path() / "yfvision-capture.bmp";
  // The command line is given the path as UTF-8 on every platform, whereas path.string() would use
  // the system's narrow encoding on Windows. u8string() yields char8_t, so the bytes are copied
  // across one by one.
  const std::u8string utf8 = path.u8string();
  const std::string out(utf8.begin(), utf8.end());
  // The first round is the plain capture and its name only labels the trace, since --window is
  // already among the arguments. Only the second round adds a flag.
  for (const char* source : {"--window", "--from-window"}) {
    SCOPED_TRACE(source);
    std::vector<std::string> arguments{"capture", out, "--window", frame, "--rect",
                                       "0",       "0", "40",       "30"};
    if (std::string(source) == "--from-window") arguments.push_back(source);
    const Outcome captureOutcome = Yfvision(arguments);
    // Both rounds write the same file. Going on after a failed second capture would measure the
    // picture left by the first.
    ASSERT_EQ(captureOutcome.code, 0) << captureOutcome.err;
    新位图操作类 captured;
    ASSERT_TRUE(captured.LoadFromBmpFile(out));
    EXPECT_EQ(captured.GetWidth(), 40);
    EXPECT_EQ(captured.GetHeight(), 30);
  }
  std::filesystem::remove(path);

  // Counted before the click, so that mouse events already logged are not taken for this one's.
  const auto before = sim->Events("mouse").size();
  EXPECT_EQ(Yfvision({"click", frame, "700", "500", "--button", "2"}).code, 0);
  const auto clicked = sim->WaitForEvents("mouse", before, 4);
  // Must stop the test on a short list, because the next line indexes it. The button press is the
  // second of the four events, and --button 2 makes it the right button.
  ASSERT_EQ(clicked.size(), 4u);
  EXPECT_EQ(clicked[1]["msg"].text(), "WM_RBUTTONDOWN");
  ImageLibrary::Stop();
}

// window --json: the handle as a number, nothing for no window, and the
// title that differs in its spaces as a field of the warning, read back
// with its Chinese and its space.
TEST(YfvisionWindowTest, WindowAsJson) {
  ImageLibrary::Start();
  const auto sim = TableSim::Start({"--mode", "five"});
  ASSERT_NE(sim, nullptr);
  const std::string frame = std::to_string(sim->gameFrame().value());
  const std::string lobby = "qmzr3.14159265358979323846264338";
  // One run and its full expected output. An empty nearTitle means standard error must stay empty;
  // otherwise it must hold one JSON warning naming that title. The third row puts --json before
  // the command and misses on the child's title, so the near title is the child's. The last row
  // seeks the game frame as an outer window, which finds nothing and has no near title to report.
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string out, nearTitle;
  } cases[] = {
      {{"window", lobby, "斗牛1百场 ", "--child", "HELLO", "游戏框架", "--json"},
       0,
       "{\"handle\":" + frame + "}\n",
       ""},
      {{"window", lobby, "斗牛1百场", "--json"}, 1, "", "斗牛1百场 "},
      {{"--json", "window", lobby, "斗牛1百场 ", "--child", "HELLO", " 游戏框架"},
       1,
       "",
       "游戏框架"},
      {{"window", "HELLO", "游戏框架", "--child", "HELLO", "游戏框架", "--json"}, 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome outcome = Yfvision(c.arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    if (c.nearTitle.empty()) {
      EXPECT_EQ(outcome.err, "");
      continue;
    }
    // A single line break means a single warning, so the whole of standard error can be parsed as
    // one JSON value.
    ASSERT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    const auto warning = testing_support::ParseJson(outcome.err);
    ASSERT_TRUE(warning) << outcome.err;
    EXPECT_EQ((*warning)["title"].text(), c.nearTitle);
    EXPECT_NE((*warning)["warning"].text().find("(spaces count)"), std::string::npos);
  }
  ImageLibrary::Stop();
}

// Without --rect a window's capture is its client area, however large the
// screen around it; a size of 0 reaches the client area's edge.
TEST(YfvisionWindowTest, WindowCaptureIsTheClientArea) {
  ImageLibrary::Start();
  const auto sim = TableSim::Start({"--mode", "five"});
  ASSERT_NE(sim, nullptr);
  const WindowHandle frame = sim->gameFrame();
  // A client rectangle starts at 0, 0, so its right and bottom serve below as width and height.
  const auto client = platform::ClientRect(frame);
  ASSERT_TRUE(client);
  const auto path = std::filesystem::temp_directory_path() / "yfvision-client.bmp";
  const std::u8string utf8 = path.u8string();
  const std::string out(utf8.begin(), utf8.end()), handle = std::to_string(frame.value());
  // Sizes are worked out from the live window. Were the client area 800 by 600, "10 20 0 0" would
  // give 790 by 580, and "0 0 30 0" would give 30 by 600: each zero is stretched to the edge by
  // itself.
  struct Case {
    std::vector<std::string> options;
    int32_t width, height;
  } cases[] = {
      {{}, client->right, client->bottom},
      {{"--from-window"}, client->right, client->bottom},
      {{"--rect", "10", "20", "0", "0"}, client->right - 10, client->bottom - 20},
      {{"--rect", "10", "20", "0", "0", "--from-window"}, client->right - 10, client->bottom - 20},
      {{"--rect", "0", "0", "30", "0"}, 30, client->bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> arguments{"capture", out, "--window", handle};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome outcome = Yfvision(arguments);
    // Each row overwrites one file, so a failed capture must end the test before the previous
    // row's picture is read.
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    新位图操作类 captured;
    ASSERT_TRUE(captured.LoadFromBmpFile(out));
    EXPECT_EQ(captured.GetWidth(), c.width);
    EXPECT_EQ(captured.GetHeight(), c.height);
    // Without --bits a capture keeps the screen's depth.
    EXPECT_EQ(captured.GetBitsPerPixel(), platform::CurrentDisplayMode().bitsPerPixel);
  }
  // Empty, or wholly off the client area: refused alike, with its size.
  const std::string told = "--rect: outside the window's client area (" +
                           std::to_string(client->right) + " x " + std::to_string(client->bottom) +
                           ")";
  // In order: a left edge on the right border, where stretching to the edge leaves no columns; a
  // start 5 past that border; columns -40 to -20, which end before the area begins; and a top on
  // the bottom border.
  for (const std::vector<std::string>& rect :
       {std::vector<std::string>{"--rect", std::to_string(client->right), "0", "0", "0"},
        {"--rect", std::to_string(client->right + 5), "10", "20", "20"},
        {"--rect", "-40", "10", "20", "20"},
        {"--rect", "10", std::to_string(client->bottom), "20", "20", "--from-window"}}) {
    SCOPED_TRACE(testing::PrintToString(rect));
    std::vector<std::string> arguments{"capture", out, "--window", handle};
    arguments.insert(arguments.end(), rect.begin(), rect.end());
    const Outcome outcome = Yfvision(arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find(told), std::string::npos) << outcome.err;
  }
  std::filesystem::remove(path);
  ImageLibrary::Stop();
}

// A handle that names no window, or one that has gone: exit 2, and the
// system's reason after the command's own words.
TEST(YfvisionWindowTest, DeadWindowsAreRefusedWithTheSystemsReason) {
  ImageLibrary::Start();
  // Declared outside the block, so that the number outlives the simulator, which is released at
  // the block's closing brace and takes its window with it.
  WindowHandle gone;
  {
    const auto sim = TableSim::Start({"--mode", "five"});
    ASSERT_NE(sim, nullptr);
    gone = sim->gameFrame();
  }
  const auto path = std::filesystem::temp_directory_path() / "yfvision-dead.bmp";
  const std::string out = path.string();
  // The text is the start of the expected message, and the system's reason follows it. An empty
  // text marks the lookup, for which a vanished window is simply not found.
  struct Case {
    std::vector<std::string> arguments;
    std::string told;
  } cases[] = {
      {{"click", "12345", "10", "10"},
       "yfvision: click: the mouse action could not be posted to window 12345: "},
      {{"click", std::to_string(gone.value()), "10", "10", "--button", "2"},
       "yfvision: click: the mouse action could not be posted to window "},
      {{"capture", out, "--window", "12345"}, "yfvision: --window: no such window: "},
      {{"capture", out, "--window", std::to_string(gone.value()), "--from-window"},
       "yfvision: --window: no such window: "},
      {{"window", "HELLO", "游戏框架", "--child", "HELLO", "游戏框架"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome outcome = Yfvision(c.arguments);
    if (c.told.empty()) {  // not there, and nothing refused: not found
      EXPECT_EQ(outcome.code, 1) << outcome.err;
      continue;
    }
    EXPECT_EQ(outcome.code, 2);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    ASSERT_EQ(outcome.err.rfind(c.told, 0), 0u) << outcome.err;
    // The reason: the system's words for a window that is not there.
#ifdef _WIN32
    EXPECT_NE(outcome.err.find("1400"), std::string::npos) << outcome.err;
#else
    // An error name here and an error number on Windows, so the match doesn't hang on the wording
    // or language of the system's message.
    EXPECT_NE(outcome.err.find("BadWindow"), std::string::npos) << outcome.err;
#endif
  }
  ImageLibrary::Stop();
}

}  // namespace yfvision_window_test
}  // namespace yunfan

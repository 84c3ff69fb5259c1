// yfvision's window, capture and click commands against real windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "bitmap/bitmap_object.h"
#include "tests/support/table_sim.h"
#include "tools/yfvision/cli.h"
#include "vision/image_library.h"

namespace yunfan {
namespace {

using testing_support::TableSim;

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Yfvision(std::vector<std::string> arguments) {
  std::ostringstream out, err;
  const int code = yfvision::Run(arguments, out, err);
  return {code, out.str(), err.str()};
}

TEST(YfvisionWindowTest, WindowCaptureAndClick) {
  ImageLibrary::Start();
  const auto sim = TableSim::Start({"--mode", "five"});
  ASSERT_NE(sim, nullptr);
  const std::string frame = std::to_string(sim->gameFrame().value());

  const Outcome window = Yfvision(
      {"window", "qmzr3.14159265358979323846264338", "斗牛1百场 ", "--child", "HELLO", "游戏框架"});
  EXPECT_EQ(window.code, 0);
  EXPECT_EQ(window.out, frame + "\n");
  EXPECT_EQ(Yfvision({"window", "qmzr3.14159265358979323846264338", "斗牛1百场"}).out, "0\n");

  const auto path = std::filesystem::temp_directory_path() / "yfvision-capture.bmp";
  const std::u8string utf8 = path.u8string();
  const std::string out(utf8.begin(), utf8.end());
  for (const char* source : {"--window", "--from-window"}) {
    SCOPED_TRACE(source);
    std::vector<std::string> arguments{"capture", out, "--window", frame, "--rect",
                                       "0",       "0", "40",       "30"};
    if (std::string(source) == "--from-window") arguments.push_back(source);
    ASSERT_EQ(Yfvision(arguments).code, 0);
    新位图操作类 captured;
    ASSERT_TRUE(captured.LoadFromBmpFile(out));
    EXPECT_EQ(captured.GetWidth(), 40);
    EXPECT_EQ(captured.GetHeight(), 30);
  }
  std::filesystem::remove(path);

  const auto before = sim->Events("mouse").size();
  EXPECT_EQ(Yfvision({"click", frame, "700", "500", "--button", "2"}).code, 0);
  const auto clicked = sim->WaitForEvents("mouse", before, 4);
  ASSERT_EQ(clicked.size(), 4u);
  EXPECT_EQ(clicked[1]["msg"].text(), "WM_RBUTTONDOWN");
  ImageLibrary::Stop();
}

}  // namespace
}  // namespace yunfan

/*
 * Runs the cutter as a child process, finds its window by class and title, and plays mouse and
 * keyboard input to it through xdotool. Start fills in the process, the window handle and the two
 * output paths that the other methods rely on. Click and Drag turn client points into screen
 * points first, while Keys finds the window by name. A pause after the input gives the program
 * time to react before the test goes on.
 */
#include "tests/support/cutter_program.h"

#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "core/path_text.h"
#include "platform/canvas_window.h"
#include "platform/window.h"

namespace yunfan::testing_support {

using namespace std::chrono_literals;

namespace {

// The cutter's title, as app/cutter.h gives it.
constexpr char kCutterTitle[] = "云帆桌伴 裁图 Cutter";

std::string PrintedTo(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::string Move(Point at) {
  return "mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
}

}  // namespace

std::unique_ptr<CutterProgram> CutterProgram::Start(const std::vector<std::string>& arguments) {
  std::unique_ptr<CutterProgram> cutter(new CutterProgram);
  const std::string name = "yunfan-cutter-" + std::to_string(std::random_device{}());
  cutter->out_ = std::filesystem::temp_directory_path() / (name + ".out");
  cutter->err_ = std::filesystem::temp_directory_path() / (name + ".err");
  std::vector<std::string> words{"--cut"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  cutter->process_ =
      ChildProcess::Start(YF_YUNFAN, words, {PathText(cutter->out_), PathText(cutter->err_)});
  // Up to 300 looks, 100 ms apart, give the window about 30 seconds to appear. A process that did
  // not start skips the loop and ends in the null return below.
  for (int i = 0; cutter->process_ && i < 300 && !cutter->window_; ++i) {
    std::this_thread::sleep_for(100ms);
    cutter->window_ =
        platform::FindWindowByClassAndTitle({}, platform::kCanvasWindowClass, kCutterTitle);
  }
  if (!cutter->window_) return nullptr;
  // A refresh or two, so that the table's image is shown.
  std::this_thread::sleep_for(1500ms);
  return cutter;
}

CutterProgram::~CutterProgram() {
  // The process goes before its files, as Windows may refuse to delete a file that is still open.
  process_.reset();
  std::error_code ignored;
  std::filesystem::remove(out_, ignored);
  std::filesystem::remove(err_, ignored);
}

std::optional<Point> CutterProgram::OnScreen(Point client) const {
  return platform::ClientToScreen(window_, client);
}

void CutterProgram::Click(Point client) {
  const auto at = OnScreen(client);
  if (!at) return;
  RunXdotool(Move(*at) + " click 1");
  std::this_thread::sleep_for(300ms);
}

void CutterProgram::Drag(Point from, Point to) {
  const auto start = OnScreen(from), end = OnScreen(to);
  if (!start || !end) return;
  RunXdotool(Move(*start) + " mousedown 1");
  std::this_thread::sleep_for(100ms);
  constexpr int kSteps = 4;
  for (int step = 1; step <= kSteps; ++step) {
    // Multiplying before dividing keeps the steps even and lands the last one exactly on `end`:
    // from x = 10 to 50 they are 20, 30, 40 and 50.
    const Point at{start->x + (end->x - start->x) * step / kSteps,
                   start->y + (end->y - start->y) * step / kSteps};
    RunXdotool(Move(at));
    std::this_thread::sleep_for(50ms);
  }
  RunXdotool("mouseup 1");
  std::this_thread::sleep_for(300ms);
}

void CutterProgram::Keys(const std::string& keys) {
  // By its title, which Wine's X window has too, rather than by handle.
  RunXdotool("search --name Cutter windowfocus --sync key " + keys);
  std::this_thread::sleep_for(300ms);
}

std::string CutterProgram::Err() const { return PrintedTo(err_); }

std::optional<CutterProgram::Ended> CutterProgram::CloseWith(Point closeButton) {
  Click(closeButton);
  const auto code = process_->WaitForExit(15s);
  if (!code) return std::nullopt;
  // Read after the exit, when the program can print no more.
  return Ended{*code, PrintedTo(out_), PrintedTo(err_)};
}

}  // namespace yunfan::testing_support

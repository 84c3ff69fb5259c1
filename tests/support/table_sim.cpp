/*
 * Starts the table simulator with a log of its own and learns from that log what the simulator
 * does. Start waits for the "ready" event and takes the window and process numbers from it. Later
 * queries fetch the log again and pick events by kind, so they see what has been added since.
 * PressesOffButtons walks the same events in order, keeping track of the phase to judge each
 * press.
 */
#include "tests/support/table_sim.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/shown_client_area.h"

namespace yunfan::testing_support {
namespace {

using namespace std::chrono_literals;

std::string FreshLogPath() {
  // The clock sets runs apart, and the counter sets apart two calls within one tick. It is atomic,
  // so tables may be started from several threads.
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("table-sim-" + std::to_string(stamp) + "-" + std::to_string(counter++) + ".log");
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// Says why a table did not come up, where the failing test's output shows it:
// whether the process still ran and what it had logged.
void ReportNotReady(ChildProcess& process, const std::string& logPath) {
  // A wait of zero only asks: no value means that the process still runs.
  const std::optional<int> exit = process.WaitForExit(0ms);
  std::fprintf(stderr, "table-sim did not come up: %s; its log:\n",
               exit ? ("it ended with " + std::to_string(*exit)).c_str() : "it still runs");
  std::ifstream log(std::filesystem::path(std::u8string(logPath.begin(), logPath.end())));
  for (std::string line; std::getline(log, line);) std::fprintf(stderr, "  %s\n", line.c_str());
}

}  // namespace

std::unique_ptr<TableSim> TableSim::Start(std::vector<std::string> arguments) {
  std::unique_ptr<TableSim> sim(new TableSim);
  sim->logPath_ = FreshLogPath();
  arguments.insert(arguments.end(), {"--log", sim->logPath_});
  sim->process_ = ChildProcess::Start(YF_TABLE_SIM, arguments);
  // A machine short of processes or memory for a moment may refuse one start.
  if (!sim->process_) {
    std::this_thread::sleep_for(1s);
    sim->process_ = ChildProcess::Start(YF_TABLE_SIM, arguments);
  }
  if (!sim->process_) return nullptr;
  // A loaded machine may take long to start it (the font cache, the window
  // manager).
  const auto ready = sim->WaitForEvents("ready", 0, 1, 60s);
  if (ready.empty()) {
    // The report has to come before the return, which destroys `sim` and deletes the log with it.
    ReportNotReady(*sim->process_, sim->logPath_);
    return nullptr;
  }
  // The log carries the window handle as a whole number, turned back into a handle here.
  sim->gameFrame_ = WindowHandle(static_cast<std::uintptr_t>(ready.front()["window"].number()));
  sim->processId_ = static_cast<uint32_t>(ready.front()["process"].number());
  SettleDisplay();
  // Tests compare what the screen shows, which has the first paint only later.
  SteadyClientArea(sim->gameFrame_);
  return sim;
}

TableSim::~TableSim() {
  // The process is let go before its log is removed, since it may have the file open.
  process_.reset();
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(std::u8string(logPath_.begin(), logPath_.end())),
                          ignored);
}

std::vector<Json> TableSim::Events(std::string_view kind) const {
  std::vector<Json> events;
  // text() throws when the member is not a string, so each line of the log needs an "event" that
  // is one.
  for (Json& line : Log())
    if (line["event"].text() == kind) events.push_back(std::move(line));
  return events;
}

// `skip` is the number of events of this kind the caller already knows of, counted from the start
// of the log. With skip 2 and count 1 it waits for a third event and returns from that one on. The
// result may hold more than `count`, or fewer, even none, when the time runs out.
std::vector<Json> TableSim::WaitForEvents(std::string_view kind, std::size_t skip,
                                          std::size_t count,
                                          std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<Json> events;
  for (;;) {
    // The log is read before the clock is checked, so even a timeout of zero gets one look.
    events = Events(kind);
    if (events.size() >= skip + count || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(20ms);
  }
  // Without this, fewer events than `skip` would put the start of the range past its end.
  if (events.size() <= skip) return {};
  return {events.begin() + static_cast<std::ptrdiff_t>(skip), events.end()};
}

Json TableSim::CurrentPhase() const {
  const auto phases = Events("phase");
  return phases.empty() ? Json{nullptr} : phases.back();
}

void SettleDisplay() { std::this_thread::sleep_for(300ms); }

namespace {

// Whether (x, y) lies on a picture the phase showed.
bool OnAPictureOf(const Json& phase, int64_t x, int64_t y) {
  if (phase.isNull()) return false;
  for (const Json& shown : phase["shown"].array()) {
    // The right and bottom edges lie outside: a picture at x = 10 with a width of 20 covers 10 to
    // 29.
    const int64_t left = shown["x"].number(), top = shown["y"].number();
    if (x >= left && y >= top && x < left + shown["w"].number() && y < top + shown["h"].number())
      return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> PressesOffButtons(const TableSim& sim) {
  std::vector<std::string> off;
  // Names the place of presses logged before the first phase event.
  std::string phase = "lobby";
  Json current{nullptr}, previous{nullptr};
  for (const Json& event : sim.Log()) {
    if (event["event"].text() == "phase") {
      phase = event["phase"].text() + " of round " + std::to_string(event["round"].number());
      // Kept because a press may land just after the phase changed, aimed at a picture that was
      // there a moment before. The move must come before `current` is overwritten.
      previous = std::move(current);
      current = event;
    }
    // The order matters: "msg" is read only for mouse events, as text() would throw on the null
    // that an absent member gives. A press with a "hit" is passed over.
    if (event["event"].text() != "mouse" || event["msg"].text() != "WM_LBUTTONDOWN" ||
        !event["hit"].isNull())
      continue;
    const int64_t x = event["x"].number(), y = event["y"].number();
    // Only the phase before the latest one excuses a press; the point (-1, -2) is left out in any
    // phase.
    if ((x == -1 && y == -2) || OnAPictureOf(previous, x, y)) continue;
    off.push_back(std::to_string(x) + " " + std::to_string(y) + " in " + phase);
  }
  return off;
}

}  // namespace yunfan::testing_support

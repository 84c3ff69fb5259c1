// 云帆桌伴: plays niuniu card tables unattended in a separate game client.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/activity_log.h"
#include "app/application.h"
#include "platform/arguments.h"

namespace {

constexpr int kBadArguments = 2;

// The soak and the fault tests run passes back to back: YF_SOAK_TICK_MS, when
// set, is the timer's period in place of the usual one. Not on the command
// line, so that users do not hammer a real client with it.
constexpr char kSoakTickVariable[] = "YF_SOAK_TICK_MS";
constexpr int32_t kShortestSoakTick = 10;

// The period to run with, or std::nullopt when the variable holds no number
// of milliseconds in range.
std::optional<int32_t> TickMilliseconds() {
  const char* text = std::getenv(kSoakTickVariable);
  if (text == nullptr || *text == '\0') return yunfan::Application::kTickMilliseconds;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < kShortestSoakTick || value > yunfan::Application::kTickMilliseconds)
    return std::nullopt;
  return static_cast<int32_t>(value);
}

struct Options {
  std::string logPath;  // empty: no log
};

// The command line: 0 to go on, else the exit code (help printed, or a
// bad argument told on stderr).
int ParseCommandLine(const std::vector<std::string>& arguments, Options& options) {
  CLI::App parser("云帆桌伴: plays card tables in the game client while its window is open.",
                  "yunfan");
  parser
      .add_option("--log", options.logPath,
                  "append what each pass does to FILE: the table found, every search's "
                  "result, every click and why a click failed")
      ->option_text("FILE");
  std::vector<const char*> words{"yunfan"};
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  try {
    parser.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp&) {
    std::cout << parser.help();
    return -1;
  } catch (const CLI::ParseError& error) {
    std::cerr << "yunfan: " << error.what() << " (see --help)\n";
    return kBadArguments;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options;
    if (const int code =
            ParseCommandLine(yunfan::platform::CommandLineArguments(argc, argv), options))
      return code < 0 ? 0 : code;
    const std::optional<int32_t> tick = TickMilliseconds();
    if (!tick) {
      std::cerr << "yunfan: " << kSoakTickVariable << ": expected milliseconds from "
                << kShortestSoakTick << " to " << yunfan::Application::kTickMilliseconds << '\n';
      return kBadArguments;
    }
    std::unique_ptr<yunfan::ActivityLog> log;
    if (!options.logPath.empty() && !(log = yunfan::ActivityLog::Open(options.logPath))) {
      std::cerr << "yunfan: --log: cannot open " << options.logPath << '\n';
      return kBadArguments;
    }
    yunfan::Application application(std::move(log), *tick);
    return application.Run(std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "yunfan: " << error.what() << '\n';
    return 1;
  }
}

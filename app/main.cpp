// 云帆桌伴: plays niuniu card tables unattended in a separate game client.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/activity_log.h"
#include "app/application.h"
#include "app/cutter.h"
#include "app/pass_trace.h"
#include "app/table_check.h"
#include "bot/button_pictures.h"
#include "bot/near_look.h"
#include "bot/near_options.h"
#include "bot/near_pictures.h"
#include "core/version.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "vision/near_search.h"

namespace {

constexpr int kBadArguments = 2;

// Where --cut saves without --pictures.
constexpr char kCutFolder[] = "pictures";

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
  bool check = false;
  bool cut = false;
  std::string mode = "five";
  std::string picturesDirectory;  // empty: the carried pictures
  std::string outDirectory = ".";
  std::string exportDirectory;
  bool force = false;  // --export-pictures writes over pictures already there
  std::string traceDirectory;
  int32_t traceKeep = yunfan::PassTrace::kDefaultKeep;
  bool fromWindow = false;
  // Near matching: only with --tolerance.
  std::optional<int32_t> tolerance;
  double sharePercent = 0.0;
  std::string scale = "100";
};

// A UTF-8 command-line text as a path, whatever the system's code page.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The command line: 0 to go on, else the exit code (help printed, or a
// bad argument told on stderr).
int ParseCommandLine(const std::vector<std::string>& arguments, Options& options) {
  CLI::App parser("云帆桌伴: plays card tables in the game client while its window is open.",
                  "yunfan");
  CLI::Option* logOption =
      parser
          .add_option("--log", options.logPath,
                      "append what each pass does to FILE: the table found, every search's "
                      "result, every click and why a click failed, and what is wrong with the "
                      "table's image when the bot is blind")
          ->option_text("FILE");
  CLI::Option* checkFlag =
      parser.add_flag("--check", options.check,
                      "without the window: find the table, take one image of it and look for every "
                      "picture of the mode in it; print where each was found or came nearest, and "
                      "write check.png and check.txt");
  // The cutter plays nothing: what only a playing bot reads is refused
  // beside it rather than ignored.
  CLI::Option* cutFlag =
      parser
          .add_flag("--cut", options.cut,
                    "open the cutter: a window showing the table's image, refreshed every "
                    "second, where you cut each picture of the mode by dragging over its button "
                    "(or clicking inside it) and save it into --pictures DIR (default: "
                    "pictures); with --tolerance a picture is also said found near; it never "
                    "clicks the table")
          ->excludes(checkFlag)
          ->excludes(logOption);
  // An option that only --check or --cut reads would be ignored silently
  // without one of them; CLI11 needs no option of two, so that is checked
  // after parsing.
  CLI::Option* modeOption =
      parser
          .add_option("--mode", options.mode,
                      "the table --check or --cut looks at: five (default) or tongbi")
          ->check(CLI::IsMember({"five", "tongbi"}))
          ->option_text("five|tongbi");
  parser.add_option("--out", options.outDirectory, "where --check writes its files (default: .)")
      ->needs(checkFlag)
      ->option_text("DIR");
  parser
      .add_option("--pictures", options.picturesDirectory,
                  "pictures of your own: a file in DIR named like a carried one "
                  "(QuickJoinTemplate.bmp or .png, letters in any case) replaces it; the "
                  "start lists every other file of DIR as ignored")
      ->option_text("DIR");
  CLI::Option* exportOption =
      parser
          .add_option("--export-pictures", options.exportDirectory,
                      "write the fifteen carried pictures into DIR as BMP files, and end; "
                      "refused when DIR already holds pictures of those names")
          ->option_text("DIR");
  parser
      .add_flag("--force", options.force,
                "let --export-pictures replace the pictures of those names already in DIR "
                "(your own cut pictures are lost)")
      ->needs(exportOption);
  CLI::Option* traceOption =
      parser
          .add_option("--trace", options.traceDirectory,
                      "keep what each pass saw in DIR: a picture with every search's result and "
                      "click marked, a line of DIR/trace.jsonl and DIR/index.html for a browser. "
                      "DIR must be new, empty or one an earlier --trace wrote")
          ->option_text("DIR");
  cutFlag->excludes(traceOption);
  parser
      .add_option("--trace-keep", options.traceKeep,
                  "how many passes' pictures --trace keeps: 1 to " +
                      std::to_string(yunfan::PassTrace::kMaxKeep) + " (" +
                      std::to_string(yunfan::PassTrace::kDefaultKeep) + ")")
      ->check(CLI::Range(1, yunfan::PassTrace::kMaxKeep))
      ->needs(traceOption)
      ->option_text("N");
  parser.add_flag("--from-window", options.fromWindow,
                  "take the table's image from its window rather than the screen, so that the "
                  "bot plays while the table is covered");
  CLI::Option* toleranceOption =
      parser
          .add_option("--tolerance", options.tolerance,
                      "look for each picture the exact search misses near, in the table's true "
                      "colours: a pixel is alike when red, green and blue each differ by at most "
                      "N (0 to 255). Alone, every pixel must be alike (--share 0)")
          ->check(CLI::Range(0, yunfan::kMostNearTolerance))
          ->option_text("N");
  parser
      .add_option("--share", options.sharePercent,
                  "the share of a picture's pixels that may be unlike, 0 to 50 percent (0); the "
                  "bot refuses a share at which one place could be near two of a mode's "
                  "pictures, and names the largest safe one")
      ->check([](const std::string& text) {
        // CLI11's own range check would print the bounds with six decimals.
        char* end = nullptr;
        const double share = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !(share >= 0.0) ||
            share > yunfan::kMostNearSharePercent)
          return "a share of " + text + " % is out of range: from 0 to 50";
        return std::string();
      })
      ->needs(toleranceOption)
      ->option_text("PERCENT");
  parser
      .add_option("--scale", options.scale,
                  "the sizes to look for the pictures at, for a table the system stretches: "
                  "percents from 100 to 200 separated by commas, tried in that order, or auto "
                  "(100, the system's stretch, 125, 150, 175, 200, the one that last found a "
                  "picture first) (100)")
      ->check([](const std::string& text) {
        std::string why;
        return yunfan::ParseScaleChoice(text, why) ? std::string() : why;
      })
      ->needs(toleranceOption)
      ->option_text("auto|PCT[,PCT...]");
  parser.set_version_flag("--version", std::string("yunfan ") + yunfan::kVersion,
                          "print the version and end");
  std::vector<const char*> words{"yunfan"};
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  try {
    parser.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp&) {
    std::cout << parser.help();
    return -1;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << '\n';
    return -1;
  } catch (const CLI::ParseError& error) {
    std::cerr << "yunfan: " << error.what() << " (see --help)\n";
    return kBadArguments;
  }
  if (modeOption->count() > 0 && !options.check && !options.cut) {
    std::cerr << "yunfan: --mode requires --check or --cut (see --help)\n";
    return kBadArguments;
  }
  return 0;
}

}  // namespace

// The folder of the user's pictures: --pictures, or where the cutter saves
// without it; empty for none.
std::string PicturesFolder(const Options& options) {
  if (options.cut && options.picturesDirectory.empty()) return kCutFolder;
  return options.picturesDirectory;
}

// The pictures to look for: the carried ones with the user's files in place
// of some; std::nullopt after saying why a file cannot be used.
std::optional<yunfan::ButtonPictures> LoadPictures(const Options& options) {
  const std::string folder = PicturesFolder(options);
  if (folder.empty()) return yunfan::ButtonPictures();
  // The cutter makes the folder when it saves the first picture.
  std::error_code error;
  if (options.cut && !std::filesystem::exists(PathOf(folder), error))
    return yunfan::ButtonPictures();
  std::string why;
  auto pictures = yunfan::ButtonPictures::WithUserFiles(PathOf(folder), why);
  // The cutter is where a bad picture is cut again.
  if (!pictures && options.cut) {
    std::cerr << "yunfan: --cut: --pictures: " << why
              << " (the carried pictures are shown in its place)\n";
    return yunfan::ButtonPictures();
  }
  if (!pictures) {
    std::cerr << "yunfan: --pictures: " << why << '\n';
    return pictures;
  }
  for (const std::string& line : pictures->Ignored())
    std::cerr << "yunfan: --pictures: " << line << '\n';
  return pictures;
}

// The near step the options ask for, once it is safe: before the window
// opens, the pictures of each mode are measured apart at every scale it may
// try. Null after saying why not.
std::unique_ptr<yunfan::NearLook> NearLookAsAsked(const Options& options,
                                                  const std::vector<yunfan::BgraImage>& decoded) {
  std::string why;
  auto play = yunfan::ParseScaleChoice(options.scale, why);
  if (!play) {
    std::cerr << "yunfan: --scale: " << why << '\n';
    return nullptr;
  }
  play->tolerance = *options.tolerance;
  play->sharePercent = options.sharePercent;
  if (std::string refusal = yunfan::NearPlayRefusal(decoded, *play); !refusal.empty()) {
    std::cerr << "yunfan: --tolerance " << play->tolerance << " --share " << options.sharePercent
              << ": " << refusal << '\n';
    return nullptr;
  }
  return std::make_unique<yunfan::NearLook>(decoded, std::move(*play));
}

int RunCheck(const Options& options, const yunfan::ButtonPictures& pictures,
             yunfan::NearLook* nearLook, const std::vector<yunfan::BgraImage>& decoded) {
  yunfan::CheckOptions check{
      .mode =
          options.mode == "tongbi" ? yunfan::TableMode::kTongbi : yunfan::TableMode::kFivePlayer,
      .outDirectory = PathOf(options.outDirectory),
      .fromWindow = options.fromWindow,
      .nearLook = nearLook,
      .decoded = &decoded,
  };
  return yunfan::RunTableCheck(pictures, check, std::cout, std::cerr);
}

int RunCut(const Options& options, yunfan::ButtonPictures pictures,
           const yunfan::NearLook* nearLook) {
  yunfan::CutterOptions cut{
      .mode =
          options.mode == "tongbi" ? yunfan::TableMode::kTongbi : yunfan::TableMode::kFivePlayer,
      .directory = PathOf(PicturesFolder(options)),
      .fromWindow = options.fromWindow,
      .near = nearLook ? std::optional(nearLook->play()) : std::nullopt,
  };
  return yunfan::RunCutter(std::move(pictures), cut, std::cout, std::cerr);
}

int main(int argc, char** argv) {
  try {
    yunfan::platform::UseParentConsole();
    Options options;
    if (const int code =
            ParseCommandLine(yunfan::platform::CommandLineArguments(argc, argv), options))
      return code < 0 ? 0 : code;
    if (!options.exportDirectory.empty()) {
      std::string why;
      const auto existing =
          options.force ? yunfan::ExistingPictures::kWriteOver : yunfan::ExistingPictures::kRefuse;
      const auto result =
          yunfan::ExportCarriedPictures(PathOf(options.exportDirectory), existing, why);
      if (result == yunfan::ExportResult::kWritten) return 0;
      std::cerr << "yunfan: --export-pictures: " << why
                << (result == yunfan::ExportResult::kRefused ? " (--force writes over them)" : "")
                << '\n';
      return kBadArguments;
    }
    auto pictures = LoadPictures(options);
    if (!pictures) return kBadArguments;
    std::string undecoded;
    auto decoded = yunfan::DecodeButtonPictures(*pictures, undecoded);
    if (!decoded) {
      std::cerr << "yunfan: " << undecoded << '\n';
      return kBadArguments;
    }
    std::unique_ptr<yunfan::NearLook> nearLook;
    if (options.tolerance) {
      nearLook = NearLookAsAsked(options, *decoded);
      if (!nearLook) return kBadArguments;
    }
    if (options.check) return RunCheck(options, *pictures, nearLook.get(), *decoded);
    if (options.cut) return RunCut(options, std::move(*pictures), nearLook.get());
    const std::optional<int32_t> tick = TickMilliseconds();
    if (!tick) {
      std::cerr << "yunfan: " << kSoakTickVariable << ": expected milliseconds from "
                << kShortestSoakTick << " to " << yunfan::Application::kTickMilliseconds << '\n';
      return kBadArguments;
    }
    yunfan::BotSettings settings;
    settings.tickMilliseconds = *tick;
    settings.pictures = std::move(*pictures);
    settings.fromWindow = options.fromWindow;
    settings.nearLook = std::move(nearLook);
    if (!options.logPath.empty()) {
      std::string why;
      if (!(settings.log = yunfan::ActivityLog::Open(options.logPath, why))) {
        std::cerr << "yunfan: --log: " << why << '\n';
        return kBadArguments;
      }
    }
    if (!options.traceDirectory.empty()) {
      std::string why;
      settings.trace =
          yunfan::PassTrace::Open(PathOf(options.traceDirectory), options.traceKeep, why);
      if (!settings.trace) {
        std::cerr << "yunfan: --trace: " << why << '\n';
        return kBadArguments;
      }
    }
    yunfan::Application application(std::move(settings));
    return application.Run(std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "yunfan: " << error.what() << '\n';
    return 1;
  }
}

#include "tools/yfvision/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <map>
#include <ostream>
#include <sstream>

#include "core/failure.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {
namespace {

constexpr char kUsageHead[] = "usage: yfvision COMMAND ...\n\n";

constexpr char kUsageFoot[] =
    "\n"
    "FONT: [--font NAME] [--size POINTS] [--bold] [--italic] [--colour COLOUR]; the\n"
    "default is 9-point 宋体 in white (0xFFFFFF), so what render-text writes is found\n"
    "by text and read with the same options. Sizes are 1 to 1000 points, tolerances 0 to\n"
    "255, percentages 0 to 100 (0 asks for every point, as 100 does).\n"
    "\n"
    "NEAR: --tolerance N [--share PCT] [--scale PCT[,PCT...]] makes find, find-all and\n"
    "explain a near search in true colours: a pixel is alike when each of red, green and\n"
    "blue is within N (0 to 255), and a place counts when at most PCT percent of its\n"
    "pixels (0 to 50, default 0) are unlike; TEMPLATE is looked for at each scale given in\n"
    "turn (100 to 200 percent, default 100) as a window the system stretched shows it,\n"
    "in each sub-pixel phase, its edge pixels left out. With --json a place is\n"
    "{\"x\",\"y\",\"unlike\",\"scale\"}. A plain TEMPLATE (nearly one colour), which would\n"
    "be found on any area of its colour, is refused. Without NEAR the search is exact,\n"
    "on the 256-colour palette.\n"
    "\n"
    "IMAGE, TEMPLATE, PATTERN and IN are BMP, PNG, JPEG or GIF files. A COLOUR is\n"
    "0xBBGGRR (blue first, as the library stores it) or #RRGGBB (red first, as web pages\n"
    "and table-sim write it). HANDLE and ID are decimal, or hexadecimal after 0x as\n"
    "xwininfo and xdotool print them. COMMAND --help tells more of one command.\n"
    "With --json, find, find-all, colour, pattern, text, read, explain and window print\n"
    "one JSON object a line for a script, and a failure as one on stderr.\n"
    "Exit codes: 0 done or found, 1 not found, 2 a bad argument, a file that cannot be\n"
    "read, or the system refused (no display, no such window); the reason goes to stderr.\n";

// The column where a command's overview lines begin.
constexpr std::size_t kOverviewColumn = 31;

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The overview of every command, made from the table: its shape, and beside
// or under it what it does.
std::string Overview() {
  std::string usage = kUsageHead;
  for (const Command& command : Commands()) {
    const std::vector<std::string_view> shape = LinesOf(command.shape);
    const std::vector<std::string_view> overview = LinesOf(command.overview);
    std::size_t next = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      std::string line = "  " + std::string(shape[i]);
      const bool besideShape = shape.size() == 1 && line.size() + 1 < kOverviewColumn;
      if (besideShape)
        line += std::string(kOverviewColumn - line.size(), ' ') + std::string(overview[next++]);
      usage += line + '\n';
    }
    for (; next < overview.size(); ++next)
      usage += std::string(kOverviewColumn, ' ') + std::string(overview[next]) + '\n';
  }
  return usage + kUsageFoot;
}

// The program's own overview instead of the generated one; each command's
// --help is generated from its options.
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    if (app->get_parent() == nullptr) return Overview();
    return CLI::Formatter::make_help(app, std::move(name), mode);
  }
};

const Command* CommandNamed(std::string_view name) {
  for (const Command& command : Commands())
    if (command.name == name) return &command;
  return nullptr;
}

// A command's shape on one line, for an error message.
std::string OneLine(std::string_view shape) {
  std::string line;
  std::istringstream words{std::string(shape)};
  for (std::string word; words >> word;) line += (line.empty() ? "" : " ") + word;
  return line;
}

// The parser's complaint in one line; a missing or extra word comes with the
// command's short form.
std::string ParseErrorText(const CLI::App& root, const CLI::ParseError& error) {
  std::string text = error.what();
  const auto parsed = root.get_subcommands();
  // The parser's own text lists extra words last first.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !parsed.empty())
    text = "unexpected: " + CLI::detail::join(parsed.front()->remaining(), " ");
  const bool shapeHelps = dynamic_cast<const CLI::RequiredError*>(&error) != nullptr ||
                          dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
  if (shapeHelps && !parsed.empty())
    text += "; expected: " + OneLine(CommandNamed(parsed.front()->get_name())->shape);
  return text;
}

}  // namespace

int Run(std::span<const std::string> givenArguments, std::ostream& out, std::ostream& err) {
  if (givenArguments.empty()) {
    err << Overview();
    return kBadInput;
  }
  // A script that asks for JSON has its failures in JSON too, even those of
  // a line that does not parse. "yfvision --json COMMAND" is taken as the
  // command's own --json.
  const bool json = std::ranges::find(givenArguments, "--json") != givenArguments.end();
  std::vector<std::string> arguments(givenArguments.begin(), givenArguments.end());
  if (arguments.size() > 1 && arguments[0] == "--json") std::swap(arguments[0], arguments[1]);
  const std::string& first = arguments[0];
  if (!first.starts_with("-") && CommandNamed(first) == nullptr) {
    TellFailure(err, json, "unknown command '" + first + "' (see --help)", "");
    return kBadInput;
  }

  CLI::App root("yfvision", "yfvision");
  root.formatter(std::make_shared<UsageFormatter>());
  root.require_subcommand(1);
  std::map<const CLI::App*, CommandRunner> runners;
  for (const Command& command : Commands()) {
    CLI::App* app = root.add_subcommand(std::string(command.name), std::string(command.summary));
    runners[app] = command.describe(*app);
  }
  try {
    std::vector<const char*> words{"yfvision"};
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    root.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp&) {
    out << root.help();
    return kFound;
  } catch (const CLI::ParseError& error) {
    TellFailure(err, json, ParseErrorText(root, error), "");
    return kBadInput;
  }

  ClearLastFailure();
  try {
    return runners.at(root.get_subcommands().front())(out, err);
  } catch (const CommandFailure& failure) {
    // The reason the library or the system gave, without the name of the
    // call that gave it.
    TellFailure(err, json, failure.message(), LastFailure().reason);
    return kBadInput;
  } catch (const std::exception& error) {
    // What no command foresaw (memory running out, most likely) ends as a
    // refusal too, in the form asked for.
    TellFailure(err, json, error.what(), "");
    return kBadInput;
  }
}

}  // namespace yunfan::yfvision

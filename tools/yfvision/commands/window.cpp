#include "platform/window.h"

#include <optional>

#include "core/failure.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {
namespace {

// Titles are matched exactly, and a real one may begin or end with a space
// that is easy to miss: the title with such a space added or taken away,
// when a window of the class has it.
std::optional<std::string> TitleDifferingInSpaces(WindowHandle parent, const std::string& className,
                                                  const std::string& title) {
  const std::size_t first = title.find_first_not_of(' ');
  const std::string trimmed = first == std::string::npos
                                  ? std::string()
                                  : title.substr(first, title.find_last_not_of(' ') - first + 1);
  for (const std::string& near : {trimmed, trimmed + " ", " " + trimmed, " " + trimmed + " "})
    if (near != title && platform::FindWindowByClassAndTitle(parent, className, near)) return near;
  return std::nullopt;
}

}  // namespace

CommandRunner DescribeWindow(CLI::App& app) {
  struct Words {
    std::string className, title;
    std::vector<std::string> child;
    bool json = false;
  };
  auto words = std::make_shared<Words>();
  app.add_option("CLASS", words->className, "window class")->required();
  app.add_option("TITLE", words->title, "window title")->required();
  app.add_option("--child", words->child, "then its direct child of CLASS and TITLE")->expected(2);
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    WindowHandle window = platform::FindWindowByClassAndTitle({}, words->className, words->title);
    std::optional<std::string> near;
    if (!window) near = TitleDifferingInSpaces({}, words->className, words->title);
    if (!words->child.empty() && window) {
      const WindowHandle parent = window;
      window = platform::FindWindowByClassAndTitle(parent, words->child[0], words->child[1]);
      if (!window) near = TitleDifferingInSpaces(parent, words->child[0], words->child[1]);
    }
    // Not found because the windows could not be looked at is no answer.
    if (!window && !LastFailure().empty())
      throw CommandFailure("window: the windows could not be searched");
    Results results(out, err, words->json);
    if (near) {
      const std::string warning =
          "window: none titled exactly as asked; one is titled '" + *near + "' (spaces count)";
      results.Warning(warning, JsonObject().Text("warning", warning).Text("title", *near));
    }
    if (!window) {
      results.NotFound("0\n");
      return kNotFound;
    }
    results.Either(std::to_string(window.value()) + '\n',
                   JsonObject().Number("handle", static_cast<int64_t>(window.value())));
    return kFound;
  };
}

}  // namespace yunfan::yfvision

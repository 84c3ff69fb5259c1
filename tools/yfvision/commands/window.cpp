/*
 * Finds a window by class and title, optionally goes on to its direct child, and reports the
 * handle. Each lookup that misses is followed by one for a title that differs in spaces, so that a
 * near miss gives a warning beside the not-found answer.
 */
#include "platform/window.h"

#include <CLI/CLI.hpp>
#include <optional>

#include "core/failure.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {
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
    // The child is looked for only under a parent that was found; with a missing parent the
    // warning stays the parent's.
    if (!words->child.empty() && window) {
      // Kept apart because window is overwritten by the child's lookup, while the near-title
      // lookup still needs the parent.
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
    // The warning does not change the outcome: a near title still returns not found.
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

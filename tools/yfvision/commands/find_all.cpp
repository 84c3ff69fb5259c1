/*
 * Lists the places where a template matches an image, one result per match. The near search and
 * the plain search each fill a vector of their own type, which is then reported in its order; an
 * empty vector gives no results and the not-found return value.
 */
#include <CLI/CLI.hpp>

#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/near_words.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {

CommandRunner DescribeFindAll(CLI::App& app) {
  struct Words : ImageAndTemplate {
    NearWords nearLook;
  };
  auto words = std::make_shared<Words>();
  AddImageAndTemplate(app, *words);
  AddNearOptions(app, words->nearLook);
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    Results results(out, err, words->json);
    if (const std::optional<NearOptions> nearLook = words->nearLook.Options()) {
      const BgraImage image = ReadTrueColours(words->image);
      const BgraImage templ = ReadTrueColours(words->templ);
      // Runs before the search and looks at the template and the options alone; the image plays no
      // part in this check.
      CheckNearSearch(templ, *nearLook);
      std::vector<NearMatch> matches;
      FindAllNearTemplates(image.view(), templ.view(), *nearLook, matches);
      for (const NearMatch& match : matches) results.Near(match);
      return matches.empty() ? kNotFound : kFound;
    }
    const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
    std::vector<ListPoint> matches;
    识图3类().FindAllTemplatesInImage(matches, image, templ);
    for (const ListPoint& point : matches) results.Coordinates(point.x, point.y);
    return matches.empty() ? kNotFound : kFound;
  };
}

}  // namespace yunfan::yfvision

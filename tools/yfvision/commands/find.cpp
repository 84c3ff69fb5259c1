/*
 * Looks for one place of a template in an image and reports its coordinates. With near options the
 * search works on true colours and returns an optional match; without them the file bytes go
 * through the recogniser. Either way the return value says whether a place was found.
 */
#include <CLI/CLI.hpp>

#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/near_words.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {

CommandRunner DescribeFind(CLI::App& app) {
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
      CheckNearSearch(templ, *nearLook);
      const std::optional<NearMatch> found =
          FindNearTemplate(image.view(), templ.view(), *nearLook);
      if (!found) {
        // The near search has no match to take coordinates from, so the pair -1 -1 stands for not
        // found.
        results.Coordinates(-1, -1);
        return kNotFound;
      }
      results.Near(*found);
      return kFound;
    }
    const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
    const MatchPoint found = 识图3类().FindTemplateInImage(image, templ);
    results.Coordinates(found.x, found.y);
    return found.found() ? kFound : kNotFound;
  };
}

}  // namespace yunfan::yfvision

/*
 * Searches an image for pixels of one colour and reports the coordinates of each hit. The
 * recogniser keeps the state of the search between calls, so the loop must use one object
 * throughout, and it ends at the first result that is not found.
 */
#include <CLI/CLI.hpp>

#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {

CommandRunner DescribeColour(CLI::App& app) {
  struct Words {
    std::string image, colour;
    int32_t tolerance = 0;
    bool json = false;
  };
  auto words = std::make_shared<Words>();
  app.add_option("IMAGE", words->image, "image file searched")->required();
  app.add_option("COLOUR", words->colour, "0xBBGGRR, or #RRGGBB")->required();
  app.add_option("--tolerance", words->tolerance, "how far each channel may be off")
      ->check(CLI::Range(0, 255));
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    const Bytes image = ReadImage(words->image);
    const uint32_t colour = ParseColour(words->colour, "colour");
    识图3类 recogniser;
    Results results(out, err, words->json);
    int found = 0;
    // The first call starts the search; each later one continues it.
    for (MatchPoint hit = recogniser.FindColourInImage(image, colour, words->tolerance);
         hit.found();
         hit = recogniser.FindColourInImage({}, std::nullopt, words->tolerance), ++found)
      results.Coordinates(hit.x, hit.y);
    // With no hit the loop body never runs, so no coordinates are reported and the return value
    // alone tells the outcome.
    return found > 0 ? kFound : kNotFound;
  };
}

}  // namespace yunfan::yfvision

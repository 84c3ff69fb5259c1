#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeColour(CLI::App& app) {
  struct Words {
    std::string image, colour;
    int32_t tolerance = 0;
  };
  auto words = std::make_shared<Words>();
  app.add_option("IMAGE", words->image, "image file searched")->required();
  app.add_option("COLOUR", words->colour, "0xBBGGRR, or #RRGGBB")->required();
  app.add_option("--tolerance", words->tolerance, "how far each channel may be off")
      ->check(CLI::Range(0, 255));
  return [words](std::ostream& out, std::ostream&) {
    const Bytes image = ReadImage(words->image);
    const uint32_t colour = ParseColour(words->colour, "colour");
    识图3类 recogniser;
    int found = 0;
    // The first call starts the search; each later one continues it.
    for (MatchPoint hit = recogniser.FindColourInImage(image, colour, words->tolerance);
         hit.found();
         hit = recogniser.FindColourInImage({}, std::nullopt, words->tolerance), ++found)
      PrintPoint(out, hit.x, hit.y);
    return found > 0 ? kFound : kNotFound;
  };
}

}  // namespace yunfan::yfvision

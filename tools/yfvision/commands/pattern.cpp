/*
 * Searches an image for a colour pattern taken from a second picture, with an optional background
 * colour left out. The runner first establishes the pattern's anchor and size, which also rejects
 * unusable pictures, then reports one place or all of them, optionally as centres, and last the
 * explanation if asked.
 */
#include <CLI/CLI.hpp>

#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/explain_report.h"
#include "tools/yfvision/results.h"
#include "vision/colour_pattern.h"

namespace yunfan::yfvision {
namespace {

// What the command line gives. The ranges of percent and tolerance are enforced by the option
// checks, so the runner passes them on as they are.
struct PatternWords {
  std::string image, pattern;
  std::optional<std::string> background;
  int32_t percent = 0, tolerance = 0;
  bool all = false, explain = false, centre = false, json = false;
};

// PATTERN's anchor within the picture and its size, refused with the reason
// when it has no colour pattern.
AnchoredPicture ShapeOfPattern(const Bytes& bytes, const std::string& path,
                               std::optional<uint32_t> background) {
  PixelImage picture;
  // The reason (too large, or what the decoder refused) is the failure's.
  if (!LoadColourPatternPicture(bytes, picture))
    throw CommandFailure(path + ": cannot be a pattern");
  // The pattern is built here just for its anchor. The background colour is first turned into an
  // 8-bit pixel value because the picture's pixels are such values, so another colour that falls
  // on the same value is left out as well.
  const std::optional<Point> anchor =
      BuildColourPattern(picture.rows(), background ? std::optional<uint8_t>(
                                                          识图3类().ColourToPixelValue(*background))
                                                    : std::nullopt)
          .anchor;
  if (!anchor) throw CommandFailure(path + ": every pixel is of the background colour");
  // The size goes with the anchor because the centre can only be worked out from both.
  return {*anchor, picture.width, picture.height};
}

}  // namespace

CommandRunner DescribePattern(CLI::App& app) {
  auto words = std::make_shared<PatternWords>();
  app.add_option("IMAGE", words->image, "image file searched")->required();
  app.add_option("PATTERN", words->pattern, "image file looked for")->required();
  app.add_option("--background", words->background,
                 "0xBBGGRR or #RRGGBB: pixels of this colour in PATTERN are left out");
  app.add_option("--percent", words->percent, "points that must match, 0 (all) to 100")
      ->check(CLI::Range(0, 100));
  app.add_option("--tolerance", words->tolerance, "how far each value may be off, 0 to 255")
      ->check(CLI::Range(0, 255));
  app.add_flag("--all", words->all, "every place, one line each");
  app.add_flag("--explain", words->explain, "the best-scoring place and its count");
  app.add_flag("--centre", words->centre, "print the centre of PATTERN's place, not its anchor");
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    const std::optional<uint32_t> background =
        words->background ? std::optional(ParseColour(*words->background, "--background"))
                          : std::nullopt;
    const Bytes image = ReadImage(words->image), pattern = ReadImage(words->pattern);
    // Runs even without --centre, since it refuses a bad PATTERN with a reason before any search
    // or output.
    const AnchoredPicture shape = ShapeOfPattern(pattern, words->pattern, background);
    // Stays empty without --centre, so that Place is given nothing to centre with.
    const std::optional<AnchoredPicture> centreOf =
        words->centre ? std::optional(shape) : std::nullopt;
    const 识图3类 recogniser;
    Results results(out, err, words->json);
    bool found = false;
    if (!words->all) {
      const MatchPoint place = recogniser.FindColourPatternInImage(
          image, pattern, background, words->percent, words->tolerance);
      results.Place(place.x, place.y, centreOf);
      found = place.found();
    } else {
      std::vector<ListPoint> matches;
      recogniser.FindAllColourPatternsInImage(matches, image, pattern, background, words->percent,
                                              words->tolerance);
      for (const ListPoint& point : matches) results.Place(point.x, point.y, centreOf);
      found = !matches.empty();
    }
    // Comes after the places and leaves the return value alone, so --explain can show a best score
    // while the command still returns not found.
    if (words->explain) {
      const ColourPatternExplanation explanation =
          ExplainColourPattern(image, pattern, background, words->percent, words->tolerance);
      // Beside the places' objects, the explanation's is told by its key.
      results.Either(explanation.text, JsonObject().Object("explain", explanation.json));
    }
    return found ? kFound : kNotFound;
  };
}

}  // namespace yunfan::yfvision

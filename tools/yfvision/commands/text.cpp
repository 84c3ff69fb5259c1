/*
 * Searches an image for rendered text and reports one place or all of them. The style built from
 * the text and font options feeds both the recogniser that searches and, with --centre, a separate
 * rendering of the cell that tells where the anchor lies within it.
 */
#include "platform/text.h"

#include <CLI/CLI.hpp>

#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/results.h"
#include "vision/text_pattern.h"
#include "vision/text_pattern_cache.h"

namespace yunfan::yfvision {
namespace {

struct TextWords {
  std::string image, text;
  FontOptions font;
  int32_t tolerance = 0, percent = 0, backgroundPercent = 0;
  bool all = false, centre = false, json = false;
};

// With --centre, the text's cell and its anchor in it: the picture whose
// centre is printed for each place.
std::optional<AnchoredPicture> CellToCentre(const TextStyle& style, bool centre) {
  // Without --centre the rendering is skipped altogether.
  if (!centre) return std::nullopt;
  const std::optional<TextGrid> cell = RenderTextCell(style, platform::ScreenDpiY());
  // A cell that could not be rendered, or one with no anchor, ends in nullopt below; the places
  // are then reported with no cell to centre on, and no failure is raised.
  const std::optional<Point> anchor = cell ? BuildTextPattern(*cell).anchor : std::nullopt;
  if (!anchor) return std::nullopt;
  return AnchoredPicture{*anchor, cell->width, cell->height};
}

}  // namespace

CommandRunner DescribeText(CLI::App& app) {
  auto words = std::make_shared<TextWords>();
  app.add_option("IMAGE", words->image, "image file searched")->required();
  app.add_option("TEXT", words->text, "UTF-8 text looked for")->required();
  AddFontOptions(app, words->font);
  app.add_option("--tolerance", words->tolerance, "how far each glyph pixel may be off, 0 to 255")
      ->check(CLI::Range(0, 255));
  app.add_option("--percent", words->percent, "glyph pixels that must match, 0 (all) to 100")
      ->check(CLI::Range(0, 100));
  // The option is kept so that --background-percent can name it as a need: CLI11 refuses that
  // option when --all is absent.
  CLI::Option* all = app.add_flag("--all", words->all, "every place, one line each");
  app.add_option("--background-percent", words->backgroundPercent,
                 "with --all: pixels around the glyphs that must differ, 0 (all) to 100")
      ->check(CLI::Range(0, 100))
      ->needs(all);
  app.add_flag("--centre", words->centre, "print the centre of the text's cell, not its anchor");
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    const TextStyle style = StyleOf(words->text, words->font);
    // The recogniser carries the text and font from here on, so the searches below take only the
    // image and the limits.
    const 识图3类 recogniser = RecogniserFor(style);
    const Bytes image = ReadImage(words->image);
    const std::optional<AnchoredPicture> centreOf = CellToCentre(style, words->centre);
    Results results(out, err, words->json);
    if (!words->all) {
      const MatchPoint found = recogniser.FindTextInImage(image, words->tolerance, words->percent);
      results.Place(found.x, found.y, centreOf);
      return found.found() ? kFound : kNotFound;
    }
    // Of the two searches this is the one that takes the background limit, which is why that
    // option depends on --all.
    std::vector<ListPoint> matches;
    recogniser.FindAllTextInImage(matches, image, words->tolerance, words->percent,
                                  words->backgroundPercent);
    for (const ListPoint& point : matches) results.Place(point.x, point.y, centreOf);
    return matches.empty() ? kNotFound : kFound;
  };
}

}  // namespace yunfan::yfvision

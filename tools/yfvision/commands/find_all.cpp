#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {

CommandRunner DescribeFindAll(CLI::App& app) {
  auto words = std::make_shared<ImageAndTemplate>();
  AddImageAndTemplate(app, *words);
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
    std::vector<ListPoint> matches;
    识图3类().FindAllTemplatesInImage(matches, image, templ);
    Results results(out, err, words->json);
    for (const ListPoint& point : matches) results.Coordinates(point.x, point.y);
    return matches.empty() ? kNotFound : kFound;
  };
}

}  // namespace yunfan::yfvision

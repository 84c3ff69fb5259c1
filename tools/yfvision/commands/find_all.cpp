#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeFindAll(CLI::App& app) {
  auto words = std::make_shared<ImageAndTemplate>();
  AddImageAndTemplate(app, *words);
  return [words](std::ostream& out, std::ostream&) {
    const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
    std::vector<ListPoint> matches;
    识图3类().FindAllTemplatesInImage(matches, image, templ);
    for (const ListPoint& point : matches) PrintPoint(out, point.x, point.y);
    return matches.empty() ? kNotFound : kFound;
  };
}

}  // namespace yunfan::yfvision

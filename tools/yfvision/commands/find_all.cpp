#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeFindAll(CLI::App& app) {
  struct Words {
    std::string image, templ;
  };
  auto words = std::make_shared<Words>();
  app.add_option("IMAGE", words->image, "image file searched")->required();
  app.add_option("TEMPLATE", words->templ, "image file looked for")->required();
  return [words](std::ostream& out, std::ostream&) {
    const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
    std::vector<ListPoint> matches;
    识图3类().FindAllTemplatesInImage(matches, image, templ);
    for (const ListPoint& point : matches) PrintPoint(out, point.x, point.y);
    return matches.empty() ? kNotFound : kFound;
  };
}

}  // namespace yunfan::yfvision

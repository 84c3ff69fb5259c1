#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeFind(CLI::App& app) {
  struct Words {
    std::string image, templ;
  };
  auto words = std::make_shared<Words>();
  app.add_option("IMAGE", words->image, "image file searched")->required();
  app.add_option("TEMPLATE", words->templ, "image file looked for")->required();
  return [words](std::ostream& out, std::ostream&) {
    const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
    const MatchPoint found = 识图3类().FindTemplateInImage(image, templ);
    PrintPoint(out, found.x, found.y);
    return found.found() ? kFound : kNotFound;
  };
}

}  // namespace yunfan::yfvision

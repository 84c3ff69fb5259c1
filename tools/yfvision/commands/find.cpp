#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeFind(CLI::App& app) {
  auto words = std::make_shared<ImageAndTemplate>();
  AddImageAndTemplate(app, *words);
  return [words](std::ostream& out, std::ostream&) {
    const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
    const MatchPoint found = 识图3类().FindTemplateInImage(image, templ);
    PrintPoint(out, found.x, found.y);
    return found.found() ? kFound : kNotFound;
  };
}

}  // namespace yunfan::yfvision

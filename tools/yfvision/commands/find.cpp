#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {

CommandRunner DescribeFind(CLI::App& app) {
  auto words = std::make_shared<ImageAndTemplate>();
  AddImageAndTemplate(app, *words);
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
    const MatchPoint found = 识图3类().FindTemplateInImage(image, templ);
    Results(out, err, words->json).Coordinates(found.x, found.y);
    return found.found() ? kFound : kNotFound;
  };
}

}  // namespace yunfan::yfvision

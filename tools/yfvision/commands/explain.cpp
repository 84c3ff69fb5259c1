/*
 * Reports how a template compares with an image, through one of two searches. When the near
 * options yield a value, both pictures are read in true colours and compared by channel; otherwise
 * their bytes go to the palette comparison. Both branches fill the same explanation, which is
 * reported before the optional difference picture is written.
 */
#include <CLI/CLI.hpp>

#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/explain_report.h"
#include "tools/yfvision/near_words.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {

CommandRunner DescribeExplain(CLI::App& app) {
  struct Words : ImageAndTemplate {
    std::optional<std::string> diffOut;
    NearWords nearLook;
  };
  auto words = std::make_shared<Words>();
  AddImageAndTemplate(app, *words);
  app.add_option("--out", words->diffOut, "BMP file written: region, template, differences");
  AddNearOptions(app, words->nearLook);
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    const bool wantPicture = words->diffOut.has_value();
    TemplateExplanation explanation;
    if (const std::optional<NearOptions> nearLook = words->nearLook.Options()) {
      const BgraImage image = ReadTrueColours(words->image);
      const BgraImage templ = ReadTrueColours(words->templ);
      CheckNearSearch(templ, *nearLook);
      explanation = ExplainNearTemplate(image, templ, *nearLook, wantPicture);
    } else {
      const Bytes image = ReadImage(words->image), templ = ReadImage(words->templ);
      explanation = ExplainTemplate(image, templ, wantPicture);
    }
    Results(out, err, words->json).Either(explanation.text, explanation.json);
    if (words->diffOut) {
      // The picture is empty when, for instance, the template is larger than the image. The report
      // has already gone out above, so the reason is still seen.
      if (explanation.picture.empty()) throw CommandFailure("--out: no place to picture");
      WriteFileBytes(*words->diffOut, explanation.picture);
    }
    return explanation.found ? kFound : kNotFound;
  };
}

}  // namespace yunfan::yfvision

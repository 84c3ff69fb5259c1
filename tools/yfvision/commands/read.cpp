/*
 * Reads an image in one of three modes: digits as a number, digits as text, or a given set of
 * characters. The runner insists on exactly one mode, builds the font description and then asks
 * the recogniser; a negative number or an empty reading counts as nothing read.
 */
#include <CLI/CLI.hpp>

#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "tools/yfvision/results.h"

namespace yunfan::yfvision {
CommandRunner DescribeRead(CLI::App& app) {
  struct Words {
    std::string image;
    FontOptions font;
    bool number = false, digits = false, json = false;
    std::optional<std::string> chars;
  };
  auto words = std::make_shared<Words>();
  app.add_option("IMAGE", words->image, "image file read")->required();
  app.add_flag("--number", words->number, "the number the digits spell");
  app.add_flag("--digits", words->digits, "the digits and '/' as text");
  app.add_option("--chars", words->chars,
                 "UTF-8 text: each of its characters tried in turn, a later one winning");
  AddFontOptions(app, words->font);
  AddJsonFlag(app, words->json);
  return [words](std::ostream& out, std::ostream& err) {
    // Each operand adds 0 or 1, so the sum is the count of modes given: none makes 0, --number
    // with --chars makes 2, and both are refused.
    if (words->number + words->digits + words->chars.has_value() != 1)
      throw CommandFailure("read: give one of --number, --digits or --chars");
    if (words->chars && words->chars->empty()) throw CommandFailure("--chars: must not be empty");
    const uint32_t colour = ParseColour(words->font.colour, "--colour");
    CheckFontFace(words->font);
    FontDescription font;
    font.bold = words->font.bold;
    font.italic = words->font.italic;
    font.size = words->font.size;
    font.faceName = words->font.name.empty() ? std::string(kDefaultFontName) : words->font.name;
    const Bytes image = ReadImage(words->image);
    识图3类 recogniser;
    Results results(out, err, words->json);
    if (words->number) {
      const int32_t number = recogniser.ReadNumber(image, colour, font);
      // Only a negative result means that no number was read, so a genuine 0 is still reported as
      // found.
      if (number < 0) {
        results.NotFound("-1\n");
        return kNotFound;
      }
      results.Either(std::to_string(number) + '\n', JsonObject().Number("number", number));
      return kFound;
    }
    const std::string reading =
        words->digits ? recogniser.ReadDigitText(image, colour, font)
                      : recogniser.ReadCharacters(CharactersOf(*words->chars), image, colour, font);
    // Unlike the number mode, this reports nothing at all when there is no reading.
    if (reading.empty()) return kNotFound;
    results.Either(reading + '\n', JsonObject().Text("text", reading));
    return kFound;
  };
}

}  // namespace yunfan::yfvision

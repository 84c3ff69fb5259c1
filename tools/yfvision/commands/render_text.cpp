/*
 * Renders text into a grid of glyph and empty pixels and saves it as a 24-bit BMP, the glyphs in
 * the chosen colour on black. The bitmap takes its size from the rendered grid, which is made for
 * the screen's vertical resolution.
 */
#include <CLI/CLI.hpp>

#include "bitmap/bitmap_object.h"
#include "core/failure.h"
#include "platform/text.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"
#include "vision/text_pattern_cache.h"

namespace yunfan::yfvision {

CommandRunner DescribeRenderText(CLI::App& app) {
  struct Words {
    std::string out, text;
    FontOptions font;
  };
  auto words = std::make_shared<Words>();
  app.add_option("OUT", words->out, "BMP file written")->required();
  app.add_option("TEXT", words->text, "UTF-8 text rendered")->required();
  AddFontOptions(app, words->font);
  return [words](std::ostream&, std::ostream&) {
    const TextStyle style = StyleOf(words->text, words->font);
    ClearLastFailure();
    const std::optional<TextGrid> cell = RenderTextCell(style, platform::ScreenDpiY());
    if (!cell) throw CommandFailure("render-text: the text could not be rendered");
    新位图操作类 image;
    if (!image.CreateBlank(cell->width, cell->height, 24))
      throw CommandFailure("render-text: no image of " + std::to_string(cell->width) + " x " +
                           std::to_string(cell->height) + " could be made");
    // Writes each pixel, glyph or not, so the file does not depend on what a new blank image
    // holds.
    for (int32_t y = 0; y < cell->height; ++y)
      for (int32_t x = 0; x < cell->width; ++x)
        image.WritePixel(x, y, cell->at(x, y) ? style.colour : 0);
    WriteFileBytes(words->out, image.ToBmpFileBytes());
    return kFound;
  };
}

}  // namespace yunfan::yfvision

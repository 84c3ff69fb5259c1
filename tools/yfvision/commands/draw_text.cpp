/*
 * Draws text in a chosen font at a client position of a window. The drawing call returns nothing,
 * so success is judged from the platform's failure record, which is emptied just before the call
 * and inspected just after it.
 */
#include <CLI/CLI.hpp>

#include "core/failure.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeDrawText(CLI::App& app) {
  struct Words {
    std::string handle, text;
    int32_t x = 0, y = 0;
    FontOptions font;
    bool refresh = false;
  };
  auto words = std::make_shared<Words>();
  app.add_option("HANDLE", words->handle, "window handle (decimal or 0x hex); 0 the screen")
      ->required();
  app.add_option("X", words->x, "client x of the cell's left edge")->required();
  app.add_option("Y", words->y, "client y of the cell's top edge")->required();
  app.add_option("TEXT", words->text, "UTF-8 text drawn")->required();
  AddFontOptions(app, words->font);
  app.add_flag("--refresh", words->refresh, "let the window repaint the cell first");
  return [words](std::ostream&, std::ostream&) {
    const 识图3类 recogniser = RecogniserFor(StyleOf(words->text, words->font));
    const WindowHandle window = ParseHandle(words->handle, "HANDLE");
    // Drops what earlier steps may have recorded; without this an old failure would be taken for a
    // refused drawing.
    ClearLastFailure();
    recogniser.DrawTextOnWindow(window, words->x, words->y, words->refresh);
    // The recogniser reports nothing itself; the platform records a refusal.
    if (!LastFailure().empty())
      throw CommandFailure("draw-text: the text could not be drawn on window " + words->handle);
    return kFound;
  };
}

}  // namespace yunfan::yfvision

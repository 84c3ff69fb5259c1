/*
 * Draws an image file onto a window, or onto the screen for handle 0. The handle is parsed first,
 * then the file is read and decoded, and a load or a draw that reports false becomes a
 * CommandFailure.
 */
#include <CLI/CLI.hpp>

#include "bitmap/bitmap_object.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeDraw(CLI::App& app) {
  struct Words {
    std::string handle, image;
  };
  // Outlives this function: the options write here during parsing, the runner reads here
  // afterwards.
  auto words = std::make_shared<Words>();
  app.add_option("HANDLE", words->handle, "window handle (decimal or 0x hex); 0 the screen")
      ->required();
  app.add_option("IMAGE", words->image, "BMP, PNG, JPEG or GIF file drawn")->required();
  return [words](std::ostream&, std::ostream&) {
    const WindowHandle window = ParseHandle(words->handle, "HANDLE");
    新位图操作类 image;
    if (!image.LoadFromBmpBytes(ReadImage(words->image)))
      throw CommandFailure(words->image + ": cannot be loaded");
    if (!image.DrawToWindow(window))
      throw CommandFailure("draw: the image could not be drawn on window " + words->handle);
    return kFound;
  };
}

}  // namespace yunfan::yfvision

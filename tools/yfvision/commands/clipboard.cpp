/*
 * Carries an image between a file and the clipboard, in either direction. Parsing stores the
 * arguments in a shared record, and the runner returned by the describing function picks the
 * direction once parsing is done. Failures leave as exceptions, so a normal return means the
 * transfer was made.
 */
#include "platform/clipboard.h"

#include <CLI/CLI.hpp>

#include "bitmap/bitmap_object.h"
#include "platform/background.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {
namespace {

int Copy(const std::string& path) {
  新位图操作类 image;
  if (!image.LoadFromBmpBytes(ReadImage(path))) throw CommandFailure(path + ": cannot be loaded");
  // The image must stay served after this program has returned its result.
  if (!platform::StartInBackground([&] { return image.CopyToClipboard(); },
                                   [] { platform::WaitWhileClipboardServed(); }))
    throw CommandFailure("clipboard copy: the clipboard did not take the image");
  return kFound;
}

int Paste(const std::string& path, int32_t bits) {
  新位图操作类 image;
  if (!image.LoadFromClipboard(bits))
    throw CommandFailure("clipboard paste: no image could be taken from the clipboard");
  WriteFileBytes(path, image.ToBmpFileBytes());
  return kFound;
}

}  // namespace

CommandRunner DescribeClipboard(CLI::App& app) {
  struct Words {
    std::string image, out;
    int32_t bits = 0;  // 0: the image's own
  };
  // Shared, because CLI11 writes into these fields during parsing, after this function has
  // returned, and the runner reads them later still.
  auto words = std::make_shared<Words>();
  app.require_subcommand(1);
  CLI::App* copy = app.add_subcommand("copy", "Put a picture file's image on the clipboard");
  copy->add_option("IMAGE", words->image, "image file put there")->required();
  CLI::App* paste = app.add_subcommand("paste", "The clipboard's image as a BMP file");
  paste->add_option("OUT", words->out, "BMP file written")->required();
  paste->add_option("--bits", words->bits, "bits per pixel (default: the image's own)")
      ->check(BitsPerPixel());
  return [words, copy](std::ostream&, std::ostream&) {
    // One subcommand is required, so if copy was not parsed, paste was.
    return copy->parsed() ? Copy(words->image) : Paste(words->out, words->bits);
  };
}

}  // namespace yunfan::yfvision

#include <CLI/CLI.hpp>

#include "bitmap/bitmap_object.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeConvert(CLI::App& app) {
  struct Words {
    std::string in, out;
    int32_t bits = 8;
  };
  auto words = std::make_shared<Words>();
  app.add_option("IN", words->in, "image file read")->required();
  app.add_option("OUT", words->out, "BMP file written")->required();
  app.add_option("--bits", words->bits, "bits per pixel (default 8)")->check(BitsPerPixel());
  return [words](std::ostream&, std::ostream&) {
    新位图操作类 image;
    // Loaded straight at the asked depth: a run-length file is never widened
    // to 32 bits on the way.
    if (!image.LoadFromBmpBytes(ReadImage(words->in), words->bits))
      throw CommandFailure(words->in + ": cannot be converted");
    WriteFileBytes(words->out, image.ToBmpFileBytes());
    return kFound;
  };
}

}  // namespace yunfan::yfvision

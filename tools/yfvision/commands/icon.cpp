/*
 * Draws an icon into a bitmap and writes it as a BMP file. The runner checks the handle and the
 * size before it draws, and hands on an omitted size or depth as nullopt, which leaves the default
 * to the loader.
 */
#include <CLI/CLI.hpp>

#include "bitmap/bitmap_object.h"
#include "tools/yfvision/command.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {

CommandRunner DescribeIcon(CLI::App& app) {
  struct Words {
    std::string handle, out;
    std::vector<int32_t> size;
    int32_t bits = 0;  // 0: 32
  };
  auto words = std::make_shared<Words>();
  app.add_option("HANDLE", words->handle, "HICON (Windows) or window (X11), decimal or 0x hex")
      ->required();
  app.add_option("OUT", words->out, "BMP file written")->required();
  app.add_option("--size", words->size, "W H (default 32 32)")->expected(2);
  app.add_option("--bits", words->bits, "bits per pixel (default 32)")->check(BitsPerPixel());
  return [words](std::ostream&, std::ostream&) {
    const int64_t handle = ParseHandleNumber(words->handle, "HANDLE");
    // Zero and negative numbers are refused here, before the cast to an unsigned handle would turn
    // -1 into the largest value.
    if (handle <= 0) throw CommandFailure("HANDLE: not an icon handle: " + words->handle);
    const std::vector<int32_t>& size = words->size;
    // The option takes exactly two values, so a vector that is not empty has both elements and the
    // indexing is in range.
    if (!size.empty() && (size[0] <= 0 || size[1] <= 0))
      throw CommandFailure("--size: W and H must be > 0");
    新位图操作类 image;
    const bool drawn =
        image.LoadFromIcon(IconHandle(static_cast<std::uintptr_t>(handle)),
                           size.empty() ? std::nullopt : std::optional<int32_t>(size[0]),
                           size.empty() ? std::nullopt : std::optional<int32_t>(size[1]),
                           words->bits != 0 ? std::optional<int32_t>(words->bits) : std::nullopt);
    if (!drawn) throw CommandFailure("icon: " + words->handle + " could not be drawn");
    WriteFileBytes(words->out, image.ToBmpFileBytes());
    return kFound;
  };
}

}  // namespace yunfan::yfvision

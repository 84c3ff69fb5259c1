#include "vision/pixel_image_fill.h"

#include <cstddef>
#include <cstring>

#include "bitmap/bmp_decoder.h"
#include "bitmap/nearest_colour.h"
#include "bitmap/palette.h"
#include "bitmap/pixel_convert.h"

namespace yunfan {
namespace {

// Zeroed storage for a new size: padding is then 0 and stays so, since
// conversions write pixels only.
void Reshape(PixelImage& image, int32_t width, int32_t height) {
  if (!image.empty() && image.width == width && image.height == height) return;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(image.stride()) * static_cast<std::size_t>(height),
                      0);
}

}  // namespace

bool FillPixelImageFromRows(const ConstPixelRows& source, PixelImage& image) {
  if (source.first == nullptr || source.width <= 0 || source.height <= 0) return false;
  Reshape(image, source.width, source.height);
  const PixelRows to{image.pixels.data(), image.stride(), image.width, image.height, 8,
                     Palette256()};
  return ConvertPixels(source, to);
}

bool FillPixelImage(const BgraView& source, PixelImage& image) {
  // Walked bottom-up, the order of the stored rows.
  return FillPixelImageFromRows(BottomUpRowsOf(source), image);
}

bool RefillPixelImage(const BgraView& source, BgraImage& last, PixelImage& image) {
  const bool sameSize = !last.empty() && last.width == source.width &&
                        last.height == source.height && image.width == source.width &&
                        image.height == source.height && !image.empty();
  if (!sameSize) {
    last = {};
    if (!FillPixelImage(source, image)) return false;
    last = CopyOf(source);
    return true;
  }
  const std::size_t rowBytes = last.stride();
  const auto width = static_cast<std::size_t>(source.width);
  for (int32_t y = 0; y < source.height; ++y) {
    const uint8_t* now = source.row(y);
    uint8_t* before = last.row(y);
    if (std::memcmp(now, before, rowBytes) == 0) continue;
    // Stored rows go bottom-up.
    uint8_t* stored = image.pixels.data() + static_cast<std::size_t>(image.stride()) *
                                                static_cast<std::size_t>(source.height - 1 - y);
    NearestPalette256Indices({now, rowBytes}, {stored, width});
    std::memcpy(before, now, rowBytes);
  }
  return true;
}

bool FillPixelImageFromBmp(std::span<const uint8_t> bmpFile, PixelImage& image) {
  // At the file's own depth: an 8-bit picture is never widened to 32 bits
  // on its way to 8 bits.
  const auto picture = DecodeBmpPicture(bmpFile);
  return picture && FillPixelImageFromRows(picture->rows(), image);
}

}  // namespace yunfan

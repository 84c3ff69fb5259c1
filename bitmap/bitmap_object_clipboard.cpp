// The bitmap object's clipboard: its image taken from there and put there.
#include "bitmap/bitmap_object.h"
#include "bitmap/bmp_decoder.h"
#include "bitmap/pixel_convert.h"
#include "core/dib_stride.h"
#include "core/failure.h"
#include "platform/clipboard.h"

namespace yunfan {

bool 新位图操作类::LoadFromClipboard(int32_t bits) {
  Release();
  if (bits != 0 && !IsAcceptedBitsPerPixel(bits)) return false;
  const std::optional<platform::ClipboardImage> image = platform::ReadClipboardImage();
  if (!image) return false;
  if (image->pixels) return LoadFromBitmapPixels(*image->pixels, bits);
  // The decoder says why a BMP it refuses does not decode. Its own depth is
  // not kept: it comes as 32 bits.
  const std::optional<BmpPicture> decoded = DecodeBmpPicture(image->bmpFile);
  return decoded && InstallImage(decoded->rows(), bits != 0 ? bits : 32);
}

bool 新位图操作类::CopyToClipboard() {
  if (!surface_) {
    RecordFailure("CopyToClipboard", "the object holds no image");
    return false;
  }
  const BgraImage pixels = ToBgra();
  return platform::WriteClipboardImage(pixels.view(), ToBmpFileBytes());
}

bool 新位图操作类::LoadFromBitmapPixels(const platform::BitmapPixels& pixels, int32_t bits) {
  if (bits == 0) bits = pixels.ownBits;
  if (!IsAcceptedBitsPerPixel(bits)) return false;
  const ConstPixelRows source{
      pixels.rows.data(), static_cast<std::ptrdiff_t>(DibRowStride(pixels.width, pixels.bits)),
      pixels.width,       pixels.height,
      pixels.bits,        pixels.colourTable};
  return InstallImage(source, bits);
}

BgraImage 新位图操作类::ToBgra() const {
  BgraImage image;
  if (!surface_) return image;
  image.width = surface_->width();
  image.height = surface_->height();
  image.pixels.assign(image.stride() * static_cast<std::size_t>(image.height), 0);
  const ConstPixelRows source{surface_->pixels(),       surface_->stride(),
                              surface_->width(),        surface_->height(),
                              surface_->bitsPerPixel(), surface_->colourTable()};
  // Walked bottom-up, as the surface's rows are stored.
  ConvertPixels(source, BottomUpRowsOf(image));
  return image;
}

}  // namespace yunfan

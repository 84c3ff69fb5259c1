// The bitmap object's further image sources and outputs: picture files,
// device contexts, adopted bitmaps, and drawing onto windows.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>

#include "bitmap/bgr24_copy.h"
#include "bitmap/bgra_crop.h"
#include "bitmap/bitmap_object.h"
#include "bitmap/bmp_decoder.h"
#include "bitmap/nearest_colour.h"
#include "bitmap/pixel_convert.h"
#include "core/dib_stride.h"
#include "core/failure.h"
#include "core/little_endian.h"
#include "core/saturate.h"
#include "platform/grab.h"
#include "platform/picture.h"

namespace yunfan {
namespace {

// Anything shorter cannot be a picture file: a BMP's two headers alone are 54.
constexpr std::size_t kMinPictureBytes = 55;

bool IsBmp(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// The low halves of a BMP info header's width and height, and its bit count,
// at their file positions.
struct BmpHeaderWords {
  uint16_t width, height, bits;
};

BmpHeaderWords HeaderWordsOf(std::span<const uint8_t> bytes) {
  return {ReadLe16(&bytes[18]), ReadLe16(&bytes[22]), ReadLe16(&bytes[28])};
}

ConstPixelRows ConstRowsOf(const platform::Surface& surface) {
  return {surface.pixels(), surface.stride(),       surface.width(),
          surface.height(), surface.bitsPerPixel(), surface.colourTable()};
}

// Whether `packed` is the packed DIB of a bottom-up, uncompressed image of
// this size and depth: header, the depth's colour table, and every row.
bool DescribesImage(std::span<const uint8_t> packed, int32_t width, int32_t height, int32_t bits) {
  if (packed.size() < kInfoHeaderSize || !IsAcceptedBitsPerPixel(bits)) return false;
  const bool headerMatches = ReadLe32(&packed[0]) == kInfoHeaderSize &&
                             static_cast<int32_t>(ReadLe32(&packed[4])) == width &&
                             static_cast<int32_t>(ReadLe32(&packed[8])) == height &&
                             ReadLe16(&packed[12]) == 1 && ReadLe16(&packed[14]) == bits &&
                             ReadLe32(&packed[16]) == 0;
  const int64_t length = int64_t{kInfoHeaderSize} +
                         int64_t{新位图操作类::PaletteEntryCount(packed)} * 4 +
                         DibRowStride(width, bits) * height;
  return headerMatches && static_cast<int64_t>(packed.size()) == length;
}

}  // namespace

bool 新位图操作类::LoadFromPictureBytes(std::span<const uint8_t> picture) {
  if (picture.size() < kMinPictureBytes) {
    RecordFailure("LoadFromPictureBytes", "the file is too short to be a picture (" +
                                              std::to_string(picture.size()) + " bytes)");
    return false;
  }
  // The header words only mean a size in a BMP; in a PNG or JPEG the same
  // bytes hold other fields, often 0.
  const BmpHeaderWords words = HeaderWordsOf(picture);
  const bool bmp = IsBmp(picture);
  if (bmp && (words.width == 0 || words.height == 0)) {
    RecordFailure("LoadFromPictureBytes", "the BMP header gives no width or height");
    return false;
  }
  Release();
  if (bmp) {
    const std::optional<BmpPicture> decoded = DecodeBmpPicture(picture);
    // A BMP keeps its header's depth where the object can hold it.
    const int32_t bits = IsAcceptedBitsPerPixel(words.bits) ? words.bits : 32;
    return decoded && InstallImage(decoded->rows(), bits);
  }
  // A palette or grey picture comes at its true colours: at 8 bits it would
  // go on palette256, as an 8-bit BMP file's colours do.
  const auto decoded = platform::DecodePicture(picture);
  return decoded && LoadFromBgra(decoded->image.view(), decoded->bits);
}

bool 新位图操作类::CaptureDc(DrawableHandle dc, const Rect& rect, int32_t bits) {
  Release();
  if (!IsAcceptedBitsPerPixel(bits)) return false;
  const int64_t width = rect.width(), height = rect.height();
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int32_t>::max() ||
      height > std::numeric_limits<int32_t>::max())
    return false;
  if (platform::SurfaceBitmapOfDc(dc)) return LoadFromSurfaceDc(dc, rect, bits);
  bool loaded = false;
  platform::GrabDrawable(dc, rect.left, rect.top, static_cast<int32_t>(width),
                         static_cast<int32_t>(height),
                         [&](const BgraView& pixels) { loaded = LoadFromBgra(pixels, bits); });
  return loaded;
}

// Where a device context is a handle on one of our surfaces, its pixels are
// read from the surface itself, at whatever depth it holds them. Only the
// part inside the rectangle is widened to 32 bits, a row at a time: a small
// capture of a large surface of few bits stays small.
bool 新位图操作类::LoadFromSurfaceDc(DrawableHandle dc, const Rect& rect, int32_t bits) {
  const auto pixels = platform::ReadBitmap(platform::SurfaceBitmapOfDc(dc));
  if (!pixels) return false;
  const std::ptrdiff_t sourceStride = DibRowStride(pixels->width, pixels->bits);
  const int64_t left = std::max<int64_t>(rect.left, 0);
  const int64_t top = std::max<int64_t>(rect.top, 0);
  const int64_t right = std::min<int64_t>(rect.right, pixels->width);
  const int64_t bottom = std::min<int64_t>(rect.bottom, pixels->height);
  BgraImage inside;  // the surface's pixels inside the rectangle, if any
  if (left < right && top < bottom) {
    inside.width = static_cast<int32_t>(right - left);
    inside.height = static_cast<int32_t>(bottom - top);
    inside.pixels.assign(inside.stride() * static_cast<std::size_t>(inside.height), 0);
    BgraImage row;
    row.width = pixels->width;
    row.height = 1;
    row.pixels.assign(row.stride(), 0);
    const PixelRows rowTarget{
        row.row(0), static_cast<std::ptrdiff_t>(row.stride()), row.width, 1, 32, {}};
    for (int64_t y = top; y < bottom; ++y) {
      // Stored rows run from the bottom up.
      const ConstPixelRows source{pixels->rows.data() + (pixels->height - 1 - y) * sourceStride,
                                  sourceStride,
                                  pixels->width,
                                  1,
                                  pixels->bits,
                                  pixels->colourTable};
      if (!ConvertPixels(source, rowTarget)) return false;
      std::memcpy(inside.row(static_cast<int32_t>(y - top)), row.row(0) + left * 4,
                  inside.stride());
    }
  }
  BgraImage storage;
  const auto region =
      RegionOf(inside.view(), SaturateToInt32(rect.left - left), SaturateToInt32(rect.top - top),
               static_cast<int32_t>(rect.width()), static_cast<int32_t>(rect.height()), storage);
  return region && LoadFromBgra(*region, bits);
}

BitmapHandle 新位图操作类::Attach(BitmapHandle bitmap, DrawableHandle,
                                  std::span<const uint8_t> packedDib) {
  Release();
  const auto pixels = platform::ReadBitmap(bitmap);
  if (!pixels || !DescribesImage(packedDib, pixels->width, pixels->height, pixels->ownBits)) {
    if (pixels) RecordFailure("Attach", "the bytes do not describe the bitmap");
    return {};
  }
  // Adopted pixels are not converted, and an 8-bit value must name the same
  // colour in every image the searches compare.
  if (pixels->ownBits == 8 && !IsPalette256(packedDib.subspan(kInfoHeaderSize))) {
    RecordFailure("Attach", "the 8-bit bitmap's colour table is not palette256");
    return {};
  }
  std::unique_ptr<platform::Surface> adopted = platform::Surface::Adopt(screenDc_, bitmap);
  if (!adopted) return {};
  surface_ = std::move(adopted);
  packedDib_.assign(packedDib.begin(), packedDib.end());
  return surface_->previousBitmap();
}

bool 新位图操作类::DrawToWindow(WindowHandle window) {
  if (!surface_) return false;
  const auto copy = Bgr24CopyOf(ConstRowsOf(*surface_));
  return copy && platform::DrawOnWindow(window, *copy);
}

namespace {

std::atomic<const 新位图操作类*> gPatternSource{nullptr};

}  // namespace

void 新位图操作类::SetPatternSource(const 新位图操作类* source) { gPatternSource = source; }

bool 新位图操作类::FillWindowWithPattern(WindowHandle window) const {
  const 新位图操作类* source = gPatternSource;
  return source != nullptr && FillWindowWithPattern(*source, window);
}

bool 新位图操作类::FillWindowWithPattern(const 新位图操作类& pattern, WindowHandle window) const {
  if (!pattern.surface_) return false;
  const auto tile = Bgr24CopyOf(ConstRowsOf(*pattern.surface_));
  if (!tile) return false;
  // An empty rectangle is filled by drawing nothing.
  if (!surface_) return true;
  const auto fill = TiledBgr24(*tile, GetWidth(), GetHeight());
  return fill && platform::DrawOnWindow(window, *fill);
}

}  // namespace yunfan

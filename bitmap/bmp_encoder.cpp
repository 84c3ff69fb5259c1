/*
 * Builds an uncompressed 24-bit BMP in a single byte vector, appending file header, info header
 * and padded pixel rows strictly in file order, so the sequence of appends is itself the layout.
 */
#include "bitmap/bmp_encoder.h"

#include "bitmap/dib_records.h"
#include "core/dib_stride.h"
#include "core/little_endian.h"

namespace yunfan {
namespace {

constexpr uint32_t kPixelsPerMetre = 3780;

}  // namespace

std::vector<uint8_t> EncodeBmp24(const BgraView& pixels) {
  // An empty view gives an empty vector rather than a bare header; the unsigned casts below rely
  // on both sizes being positive.
  if (pixels.first == nullptr || pixels.width <= 0 || pixels.height <= 0) return {};
  const auto stride = static_cast<std::size_t>(DibRowStride(pixels.width, 24));
  const auto imageSize = stride * static_cast<std::size_t>(pixels.height);
  const auto offset = kFileHeaderSize + kInfoHeaderSize;
  std::vector<uint8_t> file;
  file.reserve(offset + imageSize);
  file.push_back('B');
  file.push_back('M');
  AppendLe32(file, static_cast<uint32_t>(offset + imageSize));
  AppendLe32(file, 0);
  AppendLe32(file, offset);
  AppendLe32(file, kInfoHeaderSize);
  AppendLe32(file, static_cast<uint32_t>(pixels.width));
  AppendLe32(file, static_cast<uint32_t>(pixels.height));  // positive: bottom row first
  AppendLe16(file, 1);
  AppendLe16(file, 24);
  AppendLe32(file, 0);  // BI_RGB
  AppendLe32(file, static_cast<uint32_t>(imageSize));
  AppendLe32(file, kPixelsPerMetre);
  AppendLe32(file, kPixelsPerMetre);
  AppendLe32(file, 0);
  AppendLe32(file, 0);
  for (int32_t y = pixels.height - 1; y >= 0; --y) {
    const uint8_t* source = pixels.row(y);
    for (int32_t x = 0; x < pixels.width; ++x) {
      // Steps four bytes per source pixel but copies three, dropping the fourth.
      file.insert(file.end(), source + 4 * x, source + 4 * x + 3);
    }
    // Zero-fills up to the stride, a multiple of four: width 3 gives 9 colour bytes plus 3 of
    // padding, 12 in all.
    file.resize(file.size() + stride - 3 * static_cast<std::size_t>(pixels.width), 0);
  }
  return file;
}

}  // namespace yunfan

// GIF through giflib, record by record, so that a frame's claimed size is
// checked before its raster is allocated. The first frame is the picture, at
// its own size, as the Windows decoder gives a frame.
#include <gif_lib.h>

#include <memory>
#include <string>
#include <vector>

#include "core/failure.h"
#include "platform/x11/picture_decoders.h"

namespace yunfan::platform::x11 {
namespace {

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto& source = *static_cast<PictureBytesReader*>(gif->UserData);
  return static_cast<int>(source.Read(out, count < 0 ? 0 : static_cast<std::size_t>(count)));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

std::optional<DecodedPicture> Failed(const char* call, int error) {
  const char* text = GifErrorString(error);
  RecordFailure(call, text != nullptr ? text : "unknown error " + std::to_string(error));
  return std::nullopt;
}

// Reads an extension, keeping from a graphics control block the colour
// index the next frame shows as transparent (NO_TRANSPARENT_COLOR for none).
bool ReadExtension(GifFileType* gif, int& transparentIndex) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  GraphicsControlBlock control{};
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
      DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
    transparentIndex = control.TransparentColor;
  while (block != nullptr)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// The stored order of an interlaced frame's rows: every 8th from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int32_t> RowOrder(int32_t height, bool interlaced) {
  std::vector<int32_t> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int32_t y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  static constexpr int32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int32_t y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

// The frame at its true colours, at 24 bits, or at 32 where a pixel is
// transparent: every 8-bit image of the system is on palette256, so a
// picture's own colour table is never kept. A transparent pixel keeps its
// stored colour, as in every decoded picture.
std::optional<DecodedPicture> ReadFrame(GifFileType* gif, int transparentIndex) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return Failed("DGifGetImageDesc", gif->Error);
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  auto picture = BlankPicture(frame.Width, frame.Height, 24, "DecodeGif");
  if (!picture) return std::nullopt;
  BgraImage& image = picture->image;
  std::vector<GifPixelType> line(static_cast<std::size_t>(image.width));
  for (const int32_t y : RowOrder(image.height, frame.Interlace)) {
    if (DGifGetLine(gif, line.data(), image.width) == GIF_ERROR)
      return Failed("DGifGetLine", gif->Error);
    uint8_t* out = image.row(y);
    for (int32_t x = 0; x < image.width; ++x) {
      // An index past the colour table reads as black.
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparentIndex) picture->bits = 32;
      if (colours == nullptr || index >= colours->ColorCount) continue;
      const GifColorType& colour = colours->Colors[index];
      out[x * 4 + 0] = colour.Blue;
      out[x * 4 + 1] = colour.Green;
      out[x * 4 + 2] = colour.Red;
    }
  }
  return picture;
}

}  // namespace

std::optional<DecodedPicture> DecodeGif(std::span<const uint8_t> bytes) {
  PictureBytesReader source(bytes);
  int transparentIndex = NO_TRANSPARENT_COLOR;
  int error = 0;
  GifFile gif(DGifOpen(&source, ReadFromMemory, &error));
  if (!gif) return Failed("DGifOpen", error);
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
      return Failed("DGifGetRecordType", gif->Error);
    if (type == IMAGE_DESC_RECORD_TYPE) return ReadFrame(gif.get(), transparentIndex);
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), transparentIndex))
        return Failed("DGifGetExtension", gif->Error);
      continue;
    }
    RecordFailure("DecodeGif", "the file holds no picture");
    return std::nullopt;
  }
}

}  // namespace yunfan::platform::x11

// JPEG through libjpeg-turbo, straight into four bytes a pixel.
#include <cstdio>  // jpeglib.h needs FILE
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <vector>

#include "core/failure.h"
#include "platform/x11/picture_decoders.h"

namespace yunfan::platform::x11 {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool endedEarly;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  errors->base.format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are silent, except that a file cut short is a failure: the
// library would fill the missing rows with grey.
void OnMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF) errors->endedEarly = true;
}

class JpegReader {
 public:
  JpegReader() {
    info_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = OnError;
    errors_.base.emit_message = OnMessage;
    errors_.endedEarly = false;
    errors_.message[0] = '\0';
  }
  ~JpegReader() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  jpeg_decompress_struct* info() { return &info_; }
  ErrorManager& errors() { return errors_; }
  void created() { created_ = true; }

 private:
  jpeg_decompress_struct info_{};
  ErrorManager errors_{};
  bool created_ = false;
};

// Header, then the choice of output: grey and colour files both come out as
// blue, green, red and a filler. Plain data only in this frame (longjmp).
bool ReadHeader(JpegReader* reader, std::span<const uint8_t> bytes) {
  jpeg_decompress_struct* info = reader->info();
  if (setjmp(reader->errors().jump)) return false;
  jpeg_create_decompress(info);
  reader->created();
  jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(info, TRUE);
  if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
    std::strcpy(reader->errors().message, "CMYK files are not read");
    return false;
  }
  info->out_color_space = JCS_EXT_BGRX;
  jpeg_calc_output_dimensions(info);
  return true;
}

bool ReadRows(JpegReader* reader, BgraImage* image) {
  jpeg_decompress_struct* info = reader->info();
  if (setjmp(reader->errors().jump)) return false;
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = image->row(static_cast<int32_t>(info->output_scanline));
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

}  // namespace

std::optional<DecodedPicture> DecodeJpeg(std::span<const uint8_t> bytes) {
  JpegReader reader;
  if (!ReadHeader(&reader, bytes)) {
    RecordFailure("jpeg_read_header", reader.errors().message);
    return std::nullopt;
  }
  // Grey too is loaded at its true levels: an 8-bit image is on palette256.
  auto picture =
      BlankPicture(reader.info()->output_width, reader.info()->output_height, 24, "DecodeJpeg");
  if (!picture) return std::nullopt;
  if (!ReadRows(&reader, &picture->image)) {
    RecordFailure("jpeg_read_scanlines", reader.errors().message);
    return std::nullopt;
  }
  if (reader.errors().endedEarly) {
    RecordFailure("jpeg_read_scanlines", "the file ends early");
    return std::nullopt;
  }
  std::vector<uint8_t>& pixels = picture->image.pixels;
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
  return picture;
}

}  // namespace yunfan::platform::x11

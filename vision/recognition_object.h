#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/handles.h"
#include "vision/match_point.h"

namespace yunfan {

// A point of a list that a search extends.
using ListPoint = Point;

// The image-recognition object. It holds one text style; the searches use
// none of it and keep their lasting state in the image library, each behind
// a permit of its own, so one object serves every thread. Positions are
// client coordinates of the searched window (screen coordinates without one)
// or picture coordinates, x from the left and y from the top.
//
// Pictures (templates, images) are passed as the bytes of a whole BMP file.
// An omitted parameter counts as 0 (so an omitted wildcard of FindBytesNear
// makes byte 0 the wildcard; -1 asks for none); only the colour of the colour
// searches tells an omitted value (continue the last search) from a supplied
// one.
class 识图3类 {
 public:
  识图3类() = default;
  ~识图3类() = default;               // Destroy
  识图3类(const 识图3类&) = default;  // Copy: the style is plain data
  识图3类& operator=(const 识图3类&) = default;

  std::vector<uint8_t> CapturePixelBytes(WindowHandle window = {}, int32_t left = 0,
                                         int32_t top = 0, int32_t width = 0, int32_t height = 0,
                                         bool fromWindow = false) const;
  uint32_t GetPixelColour(WindowHandle window, int32_t x, int32_t y, bool fromWindow = false) const;
  MatchPoint FindColourInWindow(std::optional<uint32_t> colour, WindowHandle window = {},
                                int32_t left = 0, int32_t top = 0, int32_t width = 0,
                                int32_t height = 0, int32_t tolerance = 0,
                                bool fromWindow = false) const;
  MatchPoint FindTemplateInWindow(std::span<const uint8_t> templateBmp, WindowHandle window = {},
                                  int32_t left = 0, int32_t top = 0, int32_t width = 0,
                                  int32_t height = 0, bool fromWindow = false) const;
  MatchPoint FindColourInImage(std::span<const uint8_t> image, std::optional<uint32_t> colour,
                               int32_t tolerance = 0) const;
  MatchPoint FindTemplateInImage(std::span<const uint8_t> image,
                                 std::span<const uint8_t> templateBmp) const;
  int32_t FindAllTemplatesInImage(std::vector<ListPoint>& matches, std::span<const uint8_t> image,
                                  std::span<const uint8_t> templateBmp) const;
  int32_t ColourToPixelValue(uint32_t colour) const;
  std::vector<uint8_t> ColourToPixelByte(uint32_t colour) const;
  std::vector<uint8_t> ImageToPixelBytes(std::span<const uint8_t> image) const;
  int32_t FindByteNear(std::span<const uint8_t> bytes, int32_t value, int32_t tolerance,
                       int32_t start = 0) const;
  int32_t FindBytesNear(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                        int32_t start = 0, int32_t wildcard = 0, int32_t tolerance = 0) const;
  bool BytesMatch(std::span<const uint8_t> first, std::span<const uint8_t> second, int32_t wildcard,
                  int32_t tolerance) const;

 private:
  // The text style, read by the text operations.
  std::string text_;
  uint32_t colour_ = 0;  // 0x00BBGGRR
  int32_t fontSize_ = 0;
  int32_t fontWeight_ = 0;
  bool italic_ = false;
  bool underline_ = false;
  bool strikeOut_ = false;
  std::string fontName_;
};

}  // namespace yunfan

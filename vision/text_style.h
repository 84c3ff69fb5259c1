#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace yunfan {

// The font and colour a text is drawn and searched in, with the text itself.
// Texts are UTF-8; a text's length for the cell is its length in the two-byte
// Chinese code page (platform::TextCellWidth).
struct TextStyle {
  std::string text;
  uint32_t colour = 0;     // 0x00BBGGRR
  int32_t fontSize = 0;    // points
  int32_t fontWeight = 0;  // 700 bold, 400 normal; 0 before any style is set
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::string fontName;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A font as the readers and SetTextStyleFromFont take it.
struct FontDescription {
  int32_t tag = 0;  // the caller's own; never read here
  bool bold = false;
  bool italic = false;
  bool strikeOut = false;
  bool underline = false;
  int32_t size = 0;  // points
  std::string faceName;
};

inline constexpr int32_t kDefaultFontSize = 9;
inline constexpr int32_t kBoldWeight = 700;
inline constexpr int32_t kNormalWeight = 400;
inline constexpr std::string_view kDefaultFontName = "宋体";

// A style from separate values: size 0 becomes 9 points and an empty face
// name the default Song face.
TextStyle StyleFromValues(std::string_view text, uint32_t colour, int32_t fontSize, bool bold,
                          bool italic, bool underline, bool strikeOut, std::string_view fontName);

// A style from a font description, taken as it is: size 0 and an empty face
// name stay so.
TextStyle StyleFromFont(std::string_view text, uint32_t colour, const FontDescription& font);

// The font's height in pixels on a device of `dpiY` dots per inch: the whole
// part of fontSize x dpiY / 72, the fraction dropped toward zero and the
// value kept within 32 bits.
int32_t FontPixelHeight(int32_t fontSize, int32_t dpiY);

// The platform font a style asks for at cell height `height`.
platform::FontSpec FontSpecOf(const TextStyle& style, int32_t height);

}  // namespace yunfan

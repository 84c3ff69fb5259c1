#include "vision/text_style.h"

#include "core/saturate.h"

namespace yunfan {

TextStyle StyleFromValues(std::string_view text, uint32_t colour, int32_t fontSize, bool bold,
                          bool italic, bool underline, bool strikeOut, std::string_view fontName) {
  TextStyle style;
  style.text = text;
  style.colour = colour;
  style.fontSize = fontSize != 0 ? fontSize : kDefaultFontSize;
  style.fontWeight = bold ? kBoldWeight : kNormalWeight;
  style.italic = italic;
  style.underline = underline;
  style.strikeOut = strikeOut;
  style.fontName = fontName.empty() ? kDefaultFontName : fontName;
  return style;
}

TextStyle StyleFromFont(std::string_view text, uint32_t colour, const FontDescription& font) {
  TextStyle style;
  style.text = text;
  style.colour = colour;
  style.fontSize = font.size;
  style.fontWeight = font.bold ? kBoldWeight : kNormalWeight;
  style.italic = font.italic;
  style.underline = font.underline;
  style.strikeOut = font.strikeOut;
  style.fontName = font.faceName;
  return style;
}

int32_t FontPixelHeight(int32_t fontSize, int32_t dpiY) {
  // 64-bit integer division truncates toward zero, exactly as dropping the
  // fraction of the real quotient does, and the product cannot overflow.
  return SaturateToInt32(int64_t{fontSize} * dpiY / 72);
}

platform::FontSpec FontSpecOf(const TextStyle& style, int32_t height) {
  return {style.fontName, height, style.fontWeight, style.italic, style.underline, style.strikeOut};
}

}  // namespace yunfan

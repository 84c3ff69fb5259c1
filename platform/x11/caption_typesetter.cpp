#include "platform/x11/caption_typesetter.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace yunfan::platform::x11 {
namespace {

// Every caption is Chinese, and Xft draws no fallback glyphs, so all text
// uses a face with CJK coverage whatever face was asked for: a Ming face, like
// the one the layout was made with, whose hand-tuned 12-pixel bitmaps keep
// every stroke at the default size. The leading character is FLTK's style
// prefix: ' ' regular, 'B' bold.
constexpr const char* kCaptionFontName = " AR PL UMing CN";
constexpr const char* kBoldCaptionFontName = "BAR PL UMing CN";

// Lines past the coordinates X accepts would never show.
constexpr std::size_t kMaxLines = 16384;

// Breaks lines between characters, as Win32 wraps text without spaces:
// FLTK's own wrapping breaks only at spaces, and no Chinese caption has one.
// Uses the current font.
std::string WrapToWidth(std::string_view text, int width) {
  std::string wrapped;
  double line = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(fl_utf8len(text[i]), 1)), text.size() - i);
    if (text[i] == '\n') {
      line = 0;
    } else {
      const double advance = fl_width(text.data() + i, static_cast<int>(length));
      if (line > 0 && line + advance > width) {
        wrapped.push_back('\n');
        line = 0;
      }
      line += advance;
    }
    wrapped.append(text.substr(i, length));
    i += length;
  }
  return wrapped;
}

// The baseline's distance from the top of a line, the face's own height
// centred on the pitch. Uses the current font.
int BaselineInLine(int pitch) { return (pitch - fl_height()) / 2 + fl_height() - fl_descent(); }

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

int LineWidth(std::string_view line) {
  return static_cast<int>(fl_width(line.data(), static_cast<int>(line.size())) + 0.5);
}

int FirstLineTop(int y, int h, int blockHeight, Fl_Align align) {
  if ((align & FL_ALIGN_TOP) != 0) return y;
  if ((align & FL_ALIGN_BOTTOM) != 0) return y + h - blockHeight;
  return y + (h - blockHeight) / 2;
}

int LineLeft(int x, int w, int lineWidth, Fl_Align align) {
  if ((align & FL_ALIGN_LEFT) != 0) return x;
  if ((align & FL_ALIGN_RIGHT) != 0) return x + w - lineWidth;
  return x + (w - lineWidth) / 2;
}

void DrawPlainTextLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
  if (label->value == nullptr) return;
  fl_font(label->font, label->size);
  fl_color(label->color);
  const std::string text =
      (align & FL_ALIGN_WRAP) != 0 ? WrapToWidth(label->value, w) : std::string(label->value);
  std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  const int pitch = LinePitch(label->size);
  const int baseline = BaselineInLine(pitch);
  const int top = FirstLineTop(y, h, pitch * static_cast<int>(lines.size()), align);
  const bool clip = (align & FL_ALIGN_CLIP) != 0;
  if (clip) fl_push_clip(x, y, w, h);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) continue;
    fl_draw(line.data(), static_cast<int>(line.size()), LineLeft(x, w, LineWidth(line), align),
            top + static_cast<int>(i) * pitch + baseline);
  }
  if (clip) fl_pop_clip();
}

void MeasurePlainTextLabel(const Fl_Label* label, int& w, int& h) {
  w = h = 0;
  if (label->value == nullptr) return;
  fl_font(label->font, label->size);
  const std::vector<std::string_view> lines = SplitLines(label->value);
  for (const std::string_view line : lines) w = std::max(w, LineWidth(line));
  const auto count = std::min(lines.size(), kMaxLines);
  h = LinePitch(label->size) * static_cast<int>(count);
}

}  // namespace

int LinePitch(Fl_Fontsize size) { return std::max(static_cast<int>(size), 1); }

void RegisterCaptionTypesetter() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    Fl::set_font(kCaptionFont, kCaptionFontName);
    Fl::set_font(kBoldCaptionFont, kBoldCaptionFontName);
    Fl::set_labeltype(kPlainTextLabel, DrawPlainTextLabel, MeasurePlainTextLabel);
  });
}

}  // namespace yunfan::platform::x11

#include "tools/yfvision/cli.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <system_error>
#include <vector>

#include "bitmap/bitmap_object.h"
#include "bitmap/bmp_decoder.h"
#include "core/utf8.h"
#include "input/mouse_action.h"
#include "platform/background.h"
#include "platform/clipboard.h"
#include "platform/failure.h"
#include "platform/grab.h"
#include "platform/text.h"
#include "platform/window.h"
#include "tools/yfvision/explain_report.h"
#include "vision/colour_pattern.h"
#include "vision/recognition_object.h"
#include "vision/text_pattern_cache.h"
#include "vision/text_style.h"

namespace yunfan::yfvision {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFound = 0, kNotFound = 1, kBadInput = 2;

// The most of a file that is read into memory, as 新位图操作类::LoadFromBmpFile
// reads: a BMP of the largest accepted size fits well within it.
constexpr std::uintmax_t kMaxInputFileBytes = std::uintmax_t{512} << 20;

constexpr char kUsage[] =
    "usage: yfvision COMMAND ...\n"
    "\n"
    "  find IMAGE TEMPLATE          centre of the first place of TEMPLATE in IMAGE: \"X Y\"\n"
    "                               (lowest first, then leftmost); \"-1 -1\" and exit 1 if none\n"
    "  find-all IMAGE TEMPLATE      centre of every place, one \"X Y\" line each\n"
    "  colour IMAGE 0xBBGGRR [--tolerance N]\n"
    "                               every pixel of that colour (each channel within N,\n"
    "                               0 to 255), one \"X Y\" line each\n"
    "  convert IN OUT [--bits N]    IN as a BMP file of N bits per pixel (default 8)\n"
    "  window CLASS TITLE [--child CLASS TITLE]\n"
    "                               the window's handle in decimal, or 0\n"
    "  capture OUT [--window HANDLE] [--rect LEFT TOP WIDTH HEIGHT] [--from-window] [--bits N]\n"
    "                               the screen (or a window's client area) as a BMP file; a\n"
    "                               WIDTH or HEIGHT of 0 reaches the edge\n"
    "  capture OUT --drawable ID --rect LEFT TOP WIDTH HEIGHT [--bits N]\n"
    "                               a rectangle of a drawable (an X window or pixmap; a\n"
    "                               device context on Windows), parts outside it black\n"
    "  draw HANDLE IMAGE            draw IMAGE at the top-left corner of the window's\n"
    "                               client area (0: the screen)\n"
    "  click HANDLE X Y [--button B] [--action A]\n"
    "                               post a mouse action at client point (X, Y); button 1 left,\n"
    "                               2 right, 3 middle, 4/5 wheel; action 1 click, 2 double,\n"
    "                               3 press, 4 release\n"
    "  text IMAGE TEXT [FONT] [--tolerance N] [--percent N] [--all [--background-percent N]]\n"
    "                               anchor of the first place of TEXT in IMAGE: \"X Y\" (the\n"
    "                               leftmost pixel of its lowest row; lowest place first,\n"
    "                               then leftmost); \"-1 -1\" and exit 1 if none; every\n"
    "                               place, one line each, with --all\n"
    "  read IMAGE (--number | --digits | --chars CHARS) [FONT]\n"
    "                               the number, the digits and '/', or the characters of\n"
    "                               CHARS (a UTF-8 text, each character tried in turn, a\n"
    "                               later one winning a column) read off IMAGE; exit 1 if\n"
    "                               nothing is read (--number then prints -1)\n"
    "  render-text OUT TEXT [FONT]  TEXT's cell as a 24-bit BMP file, the glyphs in the\n"
    "                               colour on black: what text and read look for\n"
    "  draw-text HANDLE X Y TEXT [FONT] [--refresh]\n"
    "                               draw TEXT on the window (0: the screen), its cell's\n"
    "                               top-left corner at client point (X, Y); with --refresh\n"
    "                               the window repaints the cell first, so the text lasts\n"
    "                               until it next paints\n"
    "  clipboard copy IMAGE         put IMAGE on the clipboard; on X11 a background\n"
    "                               process serves it until another program takes the\n"
    "                               clipboard\n"
    "  clipboard paste OUT [--bits N]\n"
    "                               the clipboard's image as a BMP file (default: its depth)\n"
    "  icon HANDLE OUT [--size W H] [--bits N]\n"
    "                               an icon drawn on white as a BMP file (default 32 x 32 x\n"
    "                               32); HANDLE is an HICON on Windows, a window on X11\n"
    "  pattern IMAGE PATTERN [--background 0xBBGGRR] [--percent N] [--tolerance N] [--all]\n"
    "                [--explain]\n"
    "                               PATTERN as a colour pattern (every pixel but those of the\n"
    "                               background colour, each within N of its own value): the\n"
    "                               anchor of the first place, \"X Y\" (the pattern's first\n"
    "                               non-background pixel from its bottom row up, each row\n"
    "                               from the left); every place with --all; --explain adds\n"
    "                               the best-scoring place and its count of matching points\n"
    "  explain IMAGE TEMPLATE [--out DIFF]\n"
    "                               why TEMPLATE is or is not found in IMAGE: the nearest\n"
    "                               place, how many and which pixels differ there; --out\n"
    "                               writes a BMP of the region, the template and the\n"
    "                               differing pixels side by side\n"
    "\n"
    "FONT: [--font NAME] [--size POINTS] [--bold] [--italic] [--colour 0xBBGGRR]; the\n"
    "default is 9-point 宋体 in white (0xFFFFFF), so what render-text writes is found\n"
    "by text and read with the same options. Sizes are 1 to 1000 points, tolerances 0 to\n"
    "255, percentages 0 to 100 (0 asks for every point, as 100 does).\n"
    "\n"
    "IMAGE, TEMPLATE, PATTERN and IN are BMP, PNG, JPEG or GIF files. A colour is\n"
    "0xBBGGRR (blue first, as the library stores it) or #RRGGBB (red first, as web pages\n"
    "and table-sim write it). HANDLE and ID are decimal, or hexadecimal after 0x as\n"
    "xwininfo and xdotool print them. COMMAND --help tells more of one command.\n"
    "Exit codes: 0 done or found, 1 not found, 2 a bad argument, a file that cannot be\n"
    "read, or the system refused (no display, no such window); the reason goes to stderr.\n";

// The short form of each command, told beside a missing or extra argument.
const std::map<std::string, std::string>& ShapesOfCommands() {
  static const std::map<std::string, std::string> shapes = {
      {"find", "find IMAGE TEMPLATE"},
      {"find-all", "find-all IMAGE TEMPLATE"},
      {"colour", "colour IMAGE 0xBBGGRR [--tolerance N]"},
      {"convert", "convert IN OUT [--bits N]"},
      {"window", "window CLASS TITLE [--child CLASS TITLE]"},
      {"capture",
       "capture OUT [--window HANDLE | --drawable ID] [--rect LEFT TOP WIDTH HEIGHT] "
       "[--from-window] [--bits N]"},
      {"draw", "draw HANDLE IMAGE"},
      {"click", "click HANDLE X Y [--button B] [--action A]"},
      {"text",
       "text IMAGE TEXT [FONT] [--tolerance N] [--percent N] [--all [--background-percent N]]"},
      {"read", "read IMAGE (--number | --digits | --chars CHARS) [FONT]"},
      {"render-text", "render-text OUT TEXT [FONT]"},
      {"draw-text", "draw-text HANDLE X Y TEXT [FONT] [--refresh]"},
      {"clipboard", "clipboard (copy IMAGE | paste OUT [--bits N])"},
      {"icon", "icon HANDLE OUT [--size W H] [--bits N]"},
      {"pattern",
       "pattern IMAGE PATTERN [--background 0xBBGGRR] [--percent N] [--tolerance N] [--all] "
       "[--explain]"},
      {"explain", "explain IMAGE TEMPLATE [--out DIFF]"},
  };
  return shapes;
}

// The program's own overview instead of the generated one; each command's
// --help is generated from its options.
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    if (app->get_parent() == nullptr) return kUsage;
    return CLI::Formatter::make_help(app, std::move(name), mode);
  }
};

// A command that cannot be carried out; the thread's platform failure, when
// there is one, is told after the message.
class Failure {
 public:
  explicit Failure(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Every command's words, as the parser fills them.
struct Values {
  std::string image, templ, colour, in, out, className, title, handle;
  std::vector<std::string> child;
  int32_t tolerance = 0, bits = 0, x = 0, y = 0;
  int32_t convertBits = 8;  // convert's own, so that capture's 0 stays "the screen's"
  int32_t button = mouse_button::kLeft, action = mouse_action::kClick;
  std::optional<std::string> window, drawable;
  std::vector<int32_t> rect, size;
  // The clipboard's and icon's depth; 0 asks for the source's own.
  int32_t sourceBits = 0;
  bool fromWindow = false;
  // The text commands.
  std::string text, fontName, textColour = "0xFFFFFF";
  std::optional<std::string> chars;
  int32_t fontSize = kDefaultFontSize, percent = 0, backgroundPercent = 0;
  bool bold = false, italic = false, all = false, number = false, digits = false, refresh = false;
  // The colour pattern and explaining commands.
  std::optional<std::string> background, diffOut;
  bool explain = false;
};

int64_t ParseNumber(const std::string& text, const std::string& what, int base = 10) {
  std::string_view digits = text;
  if (base == 16 && (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0))
    digits.remove_prefix(2);
  int64_t value = 0;
  const auto [end, problem] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || problem != std::errc() || end != digits.data() + digits.size())
    throw Failure(what + ": not a number: '" + text + "'");
  return value;
}

// A handle or drawable: decimal, or hexadecimal after 0x (0x200003, as
// xwininfo and xdotool print them).
int64_t ParseHandleNumber(const std::string& text, const std::string& what) {
  const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
  return ParseNumber(text, what, hexadecimal ? 16 : 10);
}

WindowHandle ParseHandle(const std::string& text, const std::string& what) {
  const int64_t value = ParseHandleNumber(text, what);
  if (value < 0) throw Failure(what + ": not a window handle: " + text);
  return WindowHandle(static_cast<std::uintptr_t>(value));
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

Bytes ReadFileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(PathOf(path), error);
  if (error) throw Failure(path + ": cannot read: " + error.message());
  if (size > kMaxInputFileBytes)
    throw Failure(path + ": too large to read (" + std::to_string(size) + " bytes, at most " +
                  std::to_string(kMaxInputFileBytes) + ")");
  std::ifstream file(PathOf(path), std::ios::binary);
  Bytes bytes(static_cast<std::size_t>(size));
  if (!file ||
      !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    throw Failure(path + ": cannot read");
  return bytes;
}

// An image file as the bytes of a BMP file, which is what the searches take:
// a BMP as it is, any other picture (PNG, JPEG, GIF) decoded and written out
// as a BMP at its own depth. Refused with a message naming the file when it
// does not decode.
Bytes ReadImage(const std::string& path) {
  Bytes bytes = ReadFileBytes(path);
  if (DecodeBmp(bytes)) return bytes;
  新位图操作类 picture;
  platform::ClearLastFailure();
  if (!picture.LoadFromPictureBytes(bytes))
    throw Failure(path + ": not a BMP, PNG, JPEG or GIF file that can be decoded");
  platform::ClearLastFailure();
  return picture.ToBmpFileBytes();
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  errno = 0;
  std::ofstream file(PathOf(path), std::ios::binary | std::ios::trunc);
  if (!file.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()))) {
    const int error = errno;
    throw Failure(path + ": cannot write" +
                  (error != 0 ? ": " + std::generic_category().message(error) : std::string()));
  }
}

bool FitsInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

// 0xBBGGRR, or #RRGGBB with its red and blue swapped into place.
uint32_t ParseColour(const std::string& text, const std::string& what) {
  if (text.starts_with('#')) {
    const int64_t rgb = text.size() == 7 ? ParseNumber(text.substr(1), what, 16) : -1;
    if (rgb < 0) throw Failure(what + ": #RRGGBB takes six hexadecimal digits, not '" + text + "'");
    return static_cast<uint32_t>((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
  }
  const int64_t colour = ParseNumber(text, what, 16);
  if (colour < 0 || colour > 0xFFFFFF) throw Failure(what + ": must be 0x000000 to 0xFFFFFF");
  return static_cast<uint32_t>(colour);
}

// The style the text options describe; the colour is checked before any
// file is touched.
TextStyle StyleOf(const Values& values) {
  if (values.text.empty()) throw Failure("TEXT: must not be empty");
  return StyleFromValues(values.text, ParseColour(values.textColour, "--colour"), values.fontSize,
                         values.bold, values.italic, false, false, values.fontName);
}

识图3类 RecogniserFor(const TextStyle& style) {
  识图3类 recogniser;
  recogniser.SetTextStyle(style.text, style.colour, style.fontSize, style.fontWeight == kBoldWeight,
                          style.italic, style.underline, style.strikeOut, style.fontName);
  return recogniser;
}

// Each character of a UTF-8 text as a text of its own, in order.
std::vector<std::string> CharactersOf(const std::string& utf8) {
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < utf16.size();) {
    const bool pair = i + 1 < utf16.size() && utf16[i] >= 0xD800 && utf16[i] < 0xDC00 &&
                      utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000;
    const std::size_t length = pair ? 2 : 1;
    characters.push_back(Utf16ToUtf8(std::u16string_view(utf16).substr(i, length)));
    i += length;
  }
  return characters;
}

int Find(const Values& values, std::ostream& out, std::ostream&) {
  const Bytes image = ReadImage(values.image), templ = ReadImage(values.templ);
  const MatchPoint found = 识图3类().FindTemplateInImage(image, templ);
  out << found.x << ' ' << found.y << '\n';
  return found.found() ? kFound : kNotFound;
}

int FindAll(const Values& values, std::ostream& out, std::ostream&) {
  const Bytes image = ReadImage(values.image), templ = ReadImage(values.templ);
  std::vector<ListPoint> matches;
  识图3类().FindAllTemplatesInImage(matches, image, templ);
  for (const ListPoint& point : matches) out << point.x << ' ' << point.y << '\n';
  return matches.empty() ? kNotFound : kFound;
}

int Colour(const Values& values, std::ostream& out, std::ostream&) {
  const Bytes image = ReadImage(values.image);
  const uint32_t colour = ParseColour(values.colour, "colour");
  识图3类 recogniser;
  int found = 0;
  // The first call starts the search; each later one continues it.
  for (MatchPoint hit = recogniser.FindColourInImage(image, colour, values.tolerance); hit.found();
       hit = recogniser.FindColourInImage({}, std::nullopt, values.tolerance), ++found)
    out << hit.x << ' ' << hit.y << '\n';
  return found > 0 ? kFound : kNotFound;
}

int Convert(const Values& values, std::ostream&, std::ostream&) {
  新位图操作类 image;
  if (!image.LoadFromBmpBytes(ReadImage(values.in)) || !image.ConvertDepth(values.convertBits))
    throw Failure(values.in + ": cannot be converted");
  WriteFileBytes(values.out, image.ToBmpFileBytes());
  return kFound;
}

// Titles are matched exactly, and a real one may begin or end with a space
// that is easy to miss: the title with such a space added or taken away,
// when a window of the class has it.
std::optional<std::string> TitleDifferingInSpaces(WindowHandle parent, const std::string& className,
                                                  const std::string& title) {
  const std::size_t first = title.find_first_not_of(' ');
  const std::string trimmed = first == std::string::npos
                                  ? std::string()
                                  : title.substr(first, title.find_last_not_of(' ') - first + 1);
  for (const std::string& near : {trimmed, trimmed + " ", " " + trimmed, " " + trimmed + " "})
    if (near != title && platform::FindWindowByClassAndTitle(parent, className, near)) return near;
  return std::nullopt;
}

int Window(const Values& values, std::ostream& out, std::ostream& err) {
  WindowHandle window = platform::FindWindowByClassAndTitle({}, values.className, values.title);
  std::optional<std::string> near;
  if (!window) near = TitleDifferingInSpaces({}, values.className, values.title);
  if (!values.child.empty() && window) {
    const WindowHandle parent = window;
    window = platform::FindWindowByClassAndTitle(parent, values.child[0], values.child[1]);
    if (!window) near = TitleDifferingInSpaces(parent, values.child[0], values.child[1]);
  }
  // Not found because the windows could not be looked at is no answer.
  if (!window && !platform::LastFailure().empty())
    throw Failure("window: the windows could not be searched");
  if (near)
    err << "yfvision: window: none titled exactly as asked; one is titled '" << *near
        << "' (spaces count)\n";
  out << window.value() << '\n';
  return window ? kFound : kNotFound;
}

// The part of the screen or window to take: --rect, with a width or height
// of 0 reaching the client area's edge when a window is given (the screen's
// edge otherwise, which the capture itself works out).
struct CaptureArea {
  int64_t left = 0, top = 0, width = 0, height = 0;
};

CaptureArea AreaToCapture(const Values& values, WindowHandle window) {
  CaptureArea area;
  if (!values.rect.empty()) area = {values.rect[0], values.rect[1], values.rect[2], values.rect[3]};
  if (area.width < 0 || area.height < 0) throw Failure("--rect: WIDTH and HEIGHT must be >= 0");
  if (!window) return area;
  const auto client = platform::ClientRect(window);
  if (!client) throw Failure("--window: no such window");
  if (area.width == 0) area.width = client->right - area.left;
  if (area.height == 0) area.height = client->bottom - area.top;
  // Empty, or not one pixel of it on the client area: refused alike.
  const bool touchesClient = area.left < client->right && area.top < client->bottom &&
                             area.left + area.width > 0 && area.top + area.height > 0;
  if (area.width <= 0 || area.height <= 0 || !touchesClient)
    throw Failure("--rect: outside the window's client area (" + std::to_string(client->right) +
                  " x " + std::to_string(client->bottom) + ")");
  return area;
}

int CaptureDrawable(const Values& values) {
  const int64_t id = ParseHandleNumber(*values.drawable, "--drawable");
  if (id <= 0) throw Failure("--drawable: not a drawable: " + *values.drawable);
  if (values.rect.empty()) throw Failure("--drawable needs --rect");
  const int64_t left = values.rect[0], top = values.rect[1];
  const int64_t right = left + values.rect[2], bottom = top + values.rect[3];
  if (values.rect[2] <= 0 || values.rect[3] <= 0)
    throw Failure("--rect: WIDTH and HEIGHT must be > 0");
  if (!FitsInt32(right) || !FitsInt32(bottom)) throw Failure("--rect: out of range");
  const int32_t bits = values.bits != 0 ? values.bits : platform::CurrentDisplayMode().bitsPerPixel;
  新位图操作类 image;
  const Rect rect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                  static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  if (!image.CaptureDc(DrawableHandle(static_cast<std::uintptr_t>(id)), rect, bits))
    throw Failure("capture: nothing could be taken from drawable " + *values.drawable);
  WriteFileBytes(values.out, image.ToBmpFileBytes());
  return kFound;
}

int Capture(const Values& values, std::ostream&, std::ostream&) {
  if (values.drawable) return CaptureDrawable(values);
  const WindowHandle window =
      values.window ? ParseHandle(*values.window, "--window") : WindowHandle();
  if (values.fromWindow && !window) throw Failure("--from-window needs --window");
  CaptureArea area = AreaToCapture(values, window);
  if (!values.fromWindow && window) {
    const auto origin = platform::ClientToScreen(window, {0, 0});
    if (!origin) throw Failure("--window: no such window");
    area.left += origin->x;
    area.top += origin->y;
  }
  // Formed in 64 bits, so that no sum wraps around on its way to the capture.
  if (!FitsInt32(area.left) || !FitsInt32(area.top) || !FitsInt32(area.left + area.width) ||
      !FitsInt32(area.top + area.height) || !FitsInt32(area.width) || !FitsInt32(area.height))
    throw Failure("--rect: out of range");
  const auto narrow = [](int64_t value) { return static_cast<int32_t>(value); };

  新位图操作类 image;
  const bool taken =
      values.fromWindow ? image.CaptureWindow(window, narrow(area.left), narrow(area.top),
                                              narrow(area.width), narrow(area.height), values.bits)
                        : image.CaptureScreen(narrow(area.left), narrow(area.top),
                                              narrow(area.width), narrow(area.height), values.bits);
  if (!taken) throw Failure("capture: nothing could be taken");
  WriteFileBytes(values.out, image.ToBmpFileBytes());
  return kFound;
}

int Draw(const Values& values, std::ostream&, std::ostream&) {
  const WindowHandle window = ParseHandle(values.handle, "HANDLE");
  新位图操作类 image;
  if (!image.LoadFromBmpBytes(ReadImage(values.image)))
    throw Failure(values.image + ": cannot be loaded");
  if (!image.DrawToWindow(window))
    throw Failure("draw: the image could not be drawn on window " + values.handle);
  return kFound;
}

int Click(const Values& values, std::ostream&, std::ostream&) {
  const WindowHandle window = ParseHandle(values.handle, "HANDLE");
  // Posting to the desktop, as window 0 would, clicks nothing a script means.
  if (!window) throw Failure("HANDLE: 0 names no window");
  if (!PostMouseAction(window, values.x, values.y, values.button, values.action))
    throw Failure("click: the mouse action could not be posted to window " + values.handle);
  return kFound;
}

int Text(const Values& values, std::ostream& out, std::ostream&) {
  const 识图3类 recogniser = RecogniserFor(StyleOf(values));
  const Bytes image = ReadImage(values.image);
  if (!values.all) {
    const MatchPoint found = recogniser.FindTextInImage(image, values.tolerance, values.percent);
    out << found.x << ' ' << found.y << '\n';
    return found.found() ? kFound : kNotFound;
  }
  std::vector<ListPoint> matches;
  recogniser.FindAllTextInImage(matches, image, values.tolerance, values.percent,
                                values.backgroundPercent);
  for (const ListPoint& point : matches) out << point.x << ' ' << point.y << '\n';
  return matches.empty() ? kNotFound : kFound;
}

int Read(const Values& values, std::ostream& out, std::ostream&) {
  if (values.number + values.digits + values.chars.has_value() != 1)
    throw Failure("read: give one of --number, --digits or --chars");
  if (values.chars && values.chars->empty()) throw Failure("--chars: must not be empty");
  const uint32_t colour = ParseColour(values.textColour, "--colour");
  FontDescription font;
  font.bold = values.bold;
  font.italic = values.italic;
  font.size = values.fontSize;
  font.faceName = values.fontName.empty() ? std::string(kDefaultFontName) : values.fontName;
  const Bytes image = ReadImage(values.image);
  识图3类 recogniser;
  if (values.number) {
    const int32_t number = recogniser.ReadNumber(image, colour, font);
    out << number << '\n';
    return number >= 0 ? kFound : kNotFound;
  }
  const std::string reading =
      values.digits ? recogniser.ReadDigitText(image, colour, font)
                    : recogniser.ReadCharacters(CharactersOf(*values.chars), image, colour, font);
  if (reading.empty()) return kNotFound;
  out << reading << '\n';
  return kFound;
}

int RenderTextFile(const Values& values, std::ostream&, std::ostream&) {
  const TextStyle style = StyleOf(values);
  platform::ClearLastFailure();
  const std::optional<TextGrid> cell = RenderTextCell(style, platform::ScreenDpiY());
  if (!cell) throw Failure("render-text: the text could not be rendered");
  新位图操作类 image;
  if (!image.CreateBlank(cell->width, cell->height, 24))
    throw Failure("render-text: no image of " + std::to_string(cell->width) + " x " +
                  std::to_string(cell->height) + " could be made");
  for (int32_t y = 0; y < cell->height; ++y)
    for (int32_t x = 0; x < cell->width; ++x)
      image.WritePixel(x, y, cell->at(x, y) ? style.colour : 0);
  WriteFileBytes(values.out, image.ToBmpFileBytes());
  return kFound;
}

int DrawText(const Values& values, std::ostream&, std::ostream&) {
  const 识图3类 recogniser = RecogniserFor(StyleOf(values));
  const WindowHandle window = ParseHandle(values.handle, "HANDLE");
  platform::ClearLastFailure();
  recogniser.DrawTextOnWindow(window, values.x, values.y, values.refresh);
  // The recogniser reports nothing itself; the platform records a refusal.
  if (!platform::LastFailure().empty())
    throw Failure("draw-text: the text could not be drawn on window " + values.handle);
  return kFound;
}

int ClipboardCopy(const Values& values, std::ostream&, std::ostream&) {
  新位图操作类 image;
  if (!image.LoadFromBmpBytes(ReadImage(values.image)))
    throw Failure(values.image + ": cannot be loaded");
  // The image must stay served after this program has returned its result.
  if (!platform::StartInBackground([&] { return image.CopyToClipboard(); },
                                   [] { platform::WaitWhileClipboardServed(); }))
    throw Failure("clipboard copy: the clipboard did not take the image");
  return kFound;
}

int ClipboardPaste(const Values& values, std::ostream&, std::ostream&) {
  新位图操作类 image;
  if (!image.LoadFromClipboard(values.sourceBits))
    throw Failure("clipboard paste: no image could be taken from the clipboard");
  WriteFileBytes(values.out, image.ToBmpFileBytes());
  return kFound;
}

int Icon(const Values& values, std::ostream&, std::ostream&) {
  const int64_t handle = ParseNumber(values.handle, "HANDLE");
  if (handle <= 0) throw Failure("HANDLE: not an icon handle: " + values.handle);
  if (!values.size.empty() && (values.size[0] <= 0 || values.size[1] <= 0))
    throw Failure("--size: W and H must be > 0");
  新位图操作类 image;
  const bool drawn = image.LoadFromIcon(
      IconHandle(static_cast<std::uintptr_t>(handle)),
      values.size.empty() ? std::nullopt : std::optional<int32_t>(values.size[0]),
      values.size.empty() ? std::nullopt : std::optional<int32_t>(values.size[1]),
      values.sourceBits != 0 ? std::optional<int32_t>(values.sourceBits) : std::nullopt);
  if (!drawn) throw Failure("icon: " + values.handle + " could not be drawn");
  WriteFileBytes(values.out, image.ToBmpFileBytes());
  return kFound;
}

// The colour pattern of PATTERN, refused with the reason when it has none.
void CheckPatternPicture(const Bytes& bytes, const std::string& path,
                         std::optional<uint32_t> background) {
  const std::optional<Point> anchor =
      BuildColourPatternFromBmp(
          bytes, background ? std::optional<uint8_t>(识图3类().ColourToPixelValue(*background))
                            : std::nullopt)
          .anchor;
  if (anchor) return;
  const auto decoded = DecodeBmp(bytes);
  if (decoded &&
      (decoded->width > kMaxColourPatternSide || decoded->height > kMaxColourPatternSide))
    throw Failure(path + ": larger than a pattern may be (" +
                  std::to_string(kMaxColourPatternSide) + " pixels a side)");
  throw Failure(path + ": every pixel is of the background colour");
}

int Pattern(const Values& values, std::ostream& out, std::ostream&) {
  const std::optional<uint32_t> background =
      values.background ? std::optional(ParseColour(*values.background, "--background"))
                        : std::nullopt;
  const Bytes image = ReadImage(values.image), pattern = ReadImage(values.templ);
  CheckPatternPicture(pattern, values.templ, background);
  const 识图3类 recogniser;
  bool found = false;
  if (!values.all) {
    const MatchPoint place = recogniser.FindColourPatternInImage(image, pattern, background,
                                                                 values.percent, values.tolerance);
    out << place.x << ' ' << place.y << '\n';
    found = place.found();
  } else {
    std::vector<ListPoint> matches;
    recogniser.FindAllColourPatternsInImage(matches, image, pattern, background, values.percent,
                                            values.tolerance);
    for (const ListPoint& point : matches) out << point.x << ' ' << point.y << '\n';
    found = !matches.empty();
  }
  if (values.explain)
    out << ExplainColourPattern(image, pattern, background, values.percent, values.tolerance);
  return found ? kFound : kNotFound;
}

int Explain(const Values& values, std::ostream& out, std::ostream&) {
  const Bytes image = ReadImage(values.image), templ = ReadImage(values.templ);
  const TemplateExplanation explanation = ExplainTemplate(image, templ, values.diffOut.has_value());
  out << explanation.text;
  if (values.diffOut) {
    if (explanation.picture.empty()) throw Failure("--out: no place to picture");
    WriteFileBytes(*values.diffOut, explanation.picture);
  }
  return explanation.found ? kFound : kNotFound;
}

CLI::Validator BitsPerPixel() {
  return CLI::Validator(
      [](std::string& text) {
        int32_t bits = 0;
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), bits);
        if (problem != std::errc() || end != text.data() + text.size() ||
            !IsAcceptedBitsPerPixel(bits))
          return std::string("must be 1, 4, 8, 16, 24 or 32");
        return std::string();
      },
      "BITS");
}

// A command's work: its output, and its words on what it could not do.
using Runner = int (*)(const Values&, std::ostream& out, std::ostream& err);
using AddCommand = std::function<CLI::App*(const char*, const char*, Runner)>;

// The font and colour options every text command takes.
void AddFontOptions(CLI::App* app, Values& values) {
  app->add_option("--font", values.fontName, "font face name (default 宋体)");
  app->add_option("--size", values.fontSize, "font size in points, 1 to 1000 (default 9)")
      ->check(CLI::Range(1, 1000));
  app->add_flag("--bold", values.bold, "bold font");
  app->add_flag("--italic", values.italic, "italic font");
  app->add_option("--colour", values.textColour,
                  "0xBBGGRR or #RRGGBB of the glyphs (default 0xFFFFFF)");
}

void DescribeTextCommands(const AddCommand& command, Values& values) {
  CLI::App* text =
      command("text", "Anchor of TEXT in IMAGE: its lowest row's leftmost pixel", Text);
  text->add_option("IMAGE", values.image, "image file searched")->required();
  text->add_option("TEXT", values.text, "UTF-8 text looked for")->required();
  AddFontOptions(text, values);
  text->add_option("--tolerance", values.tolerance, "how far each glyph pixel may be off, 0 to 255")
      ->check(CLI::Range(0, 255));
  text->add_option("--percent", values.percent, "glyph pixels that must match, 0 (all) to 100")
      ->check(CLI::Range(0, 100));
  CLI::Option* all = text->add_flag("--all", values.all, "every place, one line each");
  text->add_option("--background-percent", values.backgroundPercent,
                   "with --all: pixels around the glyphs that must differ, 0 (all) to 100")
      ->check(CLI::Range(0, 100))
      ->needs(all);

  CLI::App* read = command("read", "The number or characters drawn in IMAGE", Read);
  read->add_option("IMAGE", values.image, "image file read")->required();
  read->add_flag("--number", values.number, "the number the digits spell");
  read->add_flag("--digits", values.digits, "the digits and '/' as text");
  read->add_option("--chars", values.chars,
                   "UTF-8 text: each of its characters tried in turn, a later one winning");
  AddFontOptions(read, values);

  CLI::App* render = command("render-text", "TEXT's cell as a 24-bit BMP file", RenderTextFile);
  render->add_option("OUT", values.out, "BMP file written")->required();
  render->add_option("TEXT", values.text, "UTF-8 text rendered")->required();
  AddFontOptions(render, values);

  CLI::App* draw = command("draw-text", "Draw TEXT on a window or the screen", DrawText);
  draw->add_option("HANDLE", values.handle, "window handle in decimal; 0 the screen")->required();
  draw->add_option("X", values.x, "client x of the cell's left edge")->required();
  draw->add_option("Y", values.y, "client y of the cell's top edge")->required();
  draw->add_option("TEXT", values.text, "UTF-8 text drawn")->required();
  AddFontOptions(draw, values);
  draw->add_flag("--refresh", values.refresh, "let the window repaint the cell first");
}

void DescribeImageSourceCommands(CLI::App& root, const AddCommand& command, Values& values,
                                 std::map<const CLI::App*, Runner>& runners) {
  CLI::App* clipboard = root.add_subcommand("clipboard", "The clipboard's image in and out");
  clipboard->require_subcommand(1);
  CLI::App* copy = clipboard->add_subcommand("copy", "Put a picture file's image on the clipboard");
  runners[copy] = ClipboardCopy;
  copy->add_option("IMAGE", values.image, "image file put there")->required();
  CLI::App* paste = clipboard->add_subcommand("paste", "The clipboard's image as a BMP file");
  runners[paste] = ClipboardPaste;
  paste->add_option("OUT", values.out, "BMP file written")->required();
  paste->add_option("--bits", values.sourceBits, "bits per pixel (default: the image's own)")
      ->check(BitsPerPixel());

  CLI::App* icon = command("icon", "An icon drawn on white as a BMP file", Icon);
  icon->add_option("HANDLE", values.handle, "HICON (Windows) or window (X11) in decimal")
      ->required();
  icon->add_option("OUT", values.out, "BMP file written")->required();
  icon->add_option("--size", values.size, "W H (default 32 32)")->expected(2);
  icon->add_option("--bits", values.sourceBits, "bits per pixel (default 32)")
      ->check(BitsPerPixel());
}

void DescribePatternCommands(const AddCommand& command, Values& values) {
  CLI::App* pattern = command("pattern", "Anchor of PATTERN in IMAGE as a colour pattern", Pattern);
  pattern->add_option("IMAGE", values.image, "image file searched")->required();
  pattern->add_option("PATTERN", values.templ, "image file looked for")->required();
  pattern->add_option("--background", values.background,
                      "0xBBGGRR or #RRGGBB: pixels of this colour in PATTERN are left out");
  pattern->add_option("--percent", values.percent, "points that must match, 0 (all) to 100")
      ->check(CLI::Range(0, 100));
  pattern->add_option("--tolerance", values.tolerance, "how far each value may be off, 0 to 255")
      ->check(CLI::Range(0, 255));
  pattern->add_flag("--all", values.all, "every place, one line each");
  pattern->add_flag("--explain", values.explain, "the best-scoring place and its count");

  CLI::App* explain = command("explain", "Why TEMPLATE is or is not found in IMAGE", Explain);
  explain->add_option("IMAGE", values.image, "image file searched")->required();
  explain->add_option("TEMPLATE", values.templ, "image file looked for")->required();
  explain->add_option("--out", values.diffOut, "BMP file written: region, template, differences");
}

// The parser of every command, filling `values`; `runners` says what each
// command does.
void DescribeCommands(CLI::App& root, Values& values, std::map<const CLI::App*, Runner>& runners) {
  root.formatter(std::make_shared<UsageFormatter>());
  root.require_subcommand(1);
  const auto command = [&](const char* name, const char* description, Runner runner) {
    CLI::App* app = root.add_subcommand(name, description);
    runners[app] = runner;
    return app;
  };

  CLI::App* find = command("find", "Centre of the first place of TEMPLATE in IMAGE", Find);
  CLI::App* findAll = command("find-all", "Centre of every place of TEMPLATE in IMAGE", FindAll);
  for (CLI::App* app : {find, findAll}) {
    app->add_option("IMAGE", values.image, "image file searched")->required();
    app->add_option("TEMPLATE", values.templ, "image file looked for")->required();
  }

  CLI::App* colour = command("colour", "Every pixel of a colour", Colour);
  colour->add_option("IMAGE", values.image, "image file searched")->required();
  colour->add_option("COLOUR", values.colour, "0xBBGGRR, or #RRGGBB")->required();
  colour->add_option("--tolerance", values.tolerance, "how far each channel may be off")
      ->check(CLI::Range(0, 255));

  CLI::App* convert = command("convert", "A BMP file at another depth", Convert);
  convert->add_option("IN", values.in, "image file read")->required();
  convert->add_option("OUT", values.out, "BMP file written")->required();
  convert->add_option("--bits", values.convertBits, "bits per pixel (default 8)")
      ->check(BitsPerPixel());

  CLI::App* window = command("window", "A window's handle in decimal, or 0", Window);
  window->add_option("CLASS", values.className, "window class")->required();
  window->add_option("TITLE", values.title, "window title")->required();
  window->add_option("--child", values.child, "then its direct child of CLASS and TITLE")
      ->expected(2);

  CLI::App* capture = command("capture", "The screen or a window's client area", Capture);
  capture->add_option("OUT", values.out, "BMP file written")->required();
  CLI::Option* windowOption =
      capture->add_option("--window", values.window, "HANDLE: the window's client area");
  capture->add_option("--rect", values.rect, "LEFT TOP WIDTH HEIGHT; 0 size reaches the edge")
      ->expected(4);
  capture->add_flag("--from-window", values.fromWindow, "ask the window for its image")
      ->needs(windowOption);
  capture->add_option("--bits", values.bits, "bits per pixel (default: the screen's)")
      ->check(BitsPerPixel());
  capture->add_option("--drawable", values.drawable, "ID: a rectangle of this drawable (--rect)")
      ->excludes(windowOption);

  CLI::App* draw = command("draw", "Draw an image on a window's client area", Draw);
  draw->add_option("HANDLE", values.handle, "window handle in decimal; 0 the screen")->required();
  draw->add_option("IMAGE", values.image, "BMP, PNG, JPEG or GIF file drawn")->required();

  CLI::App* click = command("click", "Post a mouse action at a client point", Click);
  click->add_option("HANDLE", values.handle, "window handle in decimal")->required();
  click->add_option("X", values.x, "client x")->required();
  click->add_option("Y", values.y, "client y")->required();
  click->add_option("--button", values.button, "1 left, 2 right, 3 middle, 4/5 wheel")
      ->check(CLI::Range(1, 5));
  click->add_option("--action", values.action, "1 click, 2 double, 3 press, 4 release")
      ->check(CLI::Range(1, 4));

  DescribeTextCommands(command, values);
  DescribeImageSourceCommands(root, command, values, runners);
  DescribePatternCommands(command, values);
}

// The parser's complaint in one line; a missing or extra word comes with the
// command's short form.
std::string ParseErrorText(const CLI::App& root, const CLI::ParseError& error) {
  std::string text = error.what();
  const auto parsed = root.get_subcommands();
  // The parser's own text lists extra words last first.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !parsed.empty())
    text = "unexpected: " + CLI::detail::join(parsed.front()->remaining(), " ");
  const bool shapeHelps = dynamic_cast<const CLI::RequiredError*>(&error) != nullptr ||
                          dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
  if (shapeHelps && !parsed.empty())
    text += "; expected: " + ShapesOfCommands().at(parsed.front()->get_name());
  return text;
}

// The message, and the reason the library or the system gave, without the
// name of the call that gave it.
void TellFailure(std::ostream& err, const std::string& message) {
  err << "yfvision: " << message;
  if (const platform::Failure& failure = platform::LastFailure(); !failure.reason.empty())
    err << ": " << failure.reason;
  err << '\n';
}

}  // namespace

int Run(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) {
    err << kUsage;
    return kBadInput;
  }
  const std::string& first = arguments[0];
  if (!first.starts_with("-") && ShapesOfCommands().count(first) == 0) {
    err << "yfvision: unknown command '" << first << "' (see --help)\n";
    return kBadInput;
  }

  CLI::App root("yfvision", "yfvision");
  Values values;
  std::map<const CLI::App*, Runner> runners;
  DescribeCommands(root, values, runners);
  try {
    std::vector<const char*> words{"yfvision"};
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    root.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp&) {
    out << root.help();
    return kFound;
  } catch (const CLI::ParseError& error) {
    err << "yfvision: " << ParseErrorText(root, error) << '\n';
    return kBadInput;
  }

  platform::ClearLastFailure();
  try {
    const CLI::App* chosen = root.get_subcommands().front();
    while (!chosen->get_subcommands().empty()) chosen = chosen->get_subcommands().front();
    return runners.at(chosen)(values, out, err);
  } catch (const Failure& failure) {
    TellFailure(err, failure.message());
    return kBadInput;
  }
}

}  // namespace yunfan::yfvision

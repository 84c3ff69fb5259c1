#include "tools/yfvision/cli.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "bitmap/bitmap_object.h"
#include "bitmap/bmp_decoder.h"
#include "input/mouse_action.h"
#include "platform/window.h"
#include "vision/recognition_object.h"

namespace yunfan::yfvision {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFound = 0, kNotFound = 1, kBadInput = 2;

constexpr char kUsage[] =
    "usage: yfvision COMMAND ...\n"
    "\n"
    "  find IMAGE TEMPLATE          centre of the first place of TEMPLATE in IMAGE: \"X Y\"\n"
    "                               (lowest first, then leftmost); \"-1 -1\" and exit 1 if none\n"
    "  find-all IMAGE TEMPLATE      centre of every place, one \"X Y\" line each\n"
    "  colour IMAGE 0xBBGGRR [--tolerance N]\n"
    "                               every pixel of that colour, one \"X Y\" line each\n"
    "  convert IN OUT [--bits N]    IN as a BMP file of N bits per pixel (default 8)\n"
    "  window CLASS TITLE [--child CLASS TITLE]\n"
    "                               the window's handle in decimal, or 0\n"
    "  capture OUT [--window HANDLE] [--rect LEFT TOP WIDTH HEIGHT] [--from-window] [--bits N]\n"
    "                               the screen (or a window's client area) as a BMP file\n"
    "  click HANDLE X Y [--button B] [--action A]\n"
    "                               post a mouse action at client point (X, Y); button 1 left,\n"
    "                               2 right, 3 middle, 4/5 wheel; action 1 click, 2 double,\n"
    "                               3 press, 4 release\n"
    "\n"
    "IMAGE, TEMPLATE and IN are BMP files. Exit codes: 0 done or found, 1 not found,\n"
    "2 a bad argument or a file that cannot be read.\n";

// A command's words: positional arguments and --options with their values.
struct Words {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>> options;
};

class Failure {
 public:
  explicit Failure(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// How many values each option of each command takes.
const std::map<std::string, std::map<std::string, int>>& OptionsOfCommands() {
  static const std::map<std::string, std::map<std::string, int>> options = {
      {"find", {}},
      {"find-all", {}},
      {"colour", {{"--tolerance", 1}}},
      {"convert", {{"--bits", 1}}},
      {"window", {{"--child", 2}}},
      {"capture", {{"--window", 1}, {"--rect", 4}, {"--from-window", 0}, {"--bits", 1}}},
      {"click", {{"--button", 1}, {"--action", 1}}},
  };
  return options;
}

std::optional<Words> Split(const std::string& command, std::span<const std::string> arguments,
                           std::string& error) {
  const auto& known = OptionsOfCommands().at(command);
  Words words;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word.rfind("--", 0) != 0) {
      words.positional.push_back(word);
      continue;
    }
    const auto option = known.find(word);
    if (option == known.end()) {
      error = "unknown option " + word + " for " + command;
      return std::nullopt;
    }
    if (words.options.count(word) != 0) {
      error = word + " given twice";
      return std::nullopt;
    }
    if (i + option->second >= arguments.size() + (option->second == 0 ? 1 : 0)) {
      error = word + " needs " + std::to_string(option->second) + " value(s)";
      return std::nullopt;
    }
    std::vector<std::string>& values = words.options[word];
    for (int k = 0; k < option->second; ++k) values.push_back(arguments[++i]);
  }
  return words;
}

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

int32_t ParseInt32(const std::string& text, const std::string& what) {
  const int64_t value = ParseNumber(text, what);
  if (value < INT32_MIN || value > INT32_MAX) throw Failure(what + ": out of range: " + text);
  return static_cast<int32_t>(value);
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

Bytes ReadFileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(PathOf(path), error);
  if (error) throw Failure(path + ": cannot read: " + error.message());
  std::ifstream file(PathOf(path), std::ios::binary);
  Bytes bytes(static_cast<std::size_t>(size));
  if (!file ||
      !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    throw Failure(path + ": cannot read");
  return bytes;
}

// A BMP file's bytes, refused with a message naming the file when they do
// not decode.
Bytes ReadBmp(const std::string& path) {
  Bytes bytes = ReadFileBytes(path);
  if (!DecodeBmp(bytes)) throw Failure(path + ": not a BMP file that can be decoded");
  return bytes;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file(PathOf(path), std::ios::binary | std::ios::trunc);
  if (!file.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size())))
    throw Failure(path + ": cannot write");
}

void ExpectPositional(const Words& words, std::size_t count, const char* shape) {
  if (words.positional.size() != count) throw Failure(std::string("expected: ") + shape);
}

int32_t BitsOption(const Words& words, int32_t fallback) {
  const auto bits = words.options.find("--bits");
  if (bits == words.options.end()) return fallback;
  const int32_t value = ParseInt32(bits->second[0], "--bits");
  if (!IsAcceptedBitsPerPixel(value)) throw Failure("--bits must be 1, 4, 8, 16, 24 or 32");
  return value;
}

WindowHandle ParseHandle(const std::string& text, const std::string& what) {
  const int64_t value = ParseNumber(text, what);
  if (value < 0) throw Failure(what + ": not a window handle: " + text);
  return WindowHandle(static_cast<std::uintptr_t>(value));
}

int Find(const Words& words, std::ostream& out) {
  ExpectPositional(words, 2, "find IMAGE TEMPLATE");
  const Bytes image = ReadBmp(words.positional[0]), templ = ReadBmp(words.positional[1]);
  const MatchPoint found = 识图3类().FindTemplateInImage(image, templ);
  out << found.x << ' ' << found.y << '\n';
  return found.found() ? kFound : kNotFound;
}

int FindAll(const Words& words, std::ostream& out) {
  ExpectPositional(words, 2, "find-all IMAGE TEMPLATE");
  const Bytes image = ReadBmp(words.positional[0]), templ = ReadBmp(words.positional[1]);
  std::vector<ListPoint> matches;
  识图3类().FindAllTemplatesInImage(matches, image, templ);
  for (const ListPoint& point : matches) out << point.x << ' ' << point.y << '\n';
  return matches.empty() ? kNotFound : kFound;
}

int Colour(const Words& words, std::ostream& out) {
  ExpectPositional(words, 2, "colour IMAGE 0xBBGGRR");
  const Bytes image = ReadBmp(words.positional[0]);
  const int64_t colour = ParseNumber(words.positional[1], "colour", 16);
  if (colour < 0 || colour > 0xFFFFFF) throw Failure("colour: must be 0x000000 to 0xFFFFFF");
  const auto tolerance = words.options.find("--tolerance");
  const int32_t within =
      tolerance == words.options.end() ? 0 : ParseInt32(tolerance->second[0], "--tolerance");
  识图3类 recogniser;
  int found = 0;
  // The first call starts the search; each later one continues it.
  for (MatchPoint hit = recogniser.FindColourInImage(image, static_cast<uint32_t>(colour), within);
       hit.found(); hit = recogniser.FindColourInImage({}, std::nullopt, within), ++found)
    out << hit.x << ' ' << hit.y << '\n';
  return found > 0 ? kFound : kNotFound;
}

int Convert(const Words& words, std::ostream&) {
  ExpectPositional(words, 2, "convert IN OUT");
  新位图操作类 image;
  if (!image.LoadFromBmpBytes(ReadBmp(words.positional[0])) ||
      !image.ConvertDepth(BitsOption(words, 8)))
    throw Failure(words.positional[0] + ": cannot be converted");
  WriteFileBytes(words.positional[1], image.ToBmpFileBytes());
  return kFound;
}

int Window(const Words& words, std::ostream& out) {
  ExpectPositional(words, 2, "window CLASS TITLE");
  WindowHandle window =
      platform::FindWindowByClassAndTitle({}, words.positional[0], words.positional[1]);
  if (const auto child = words.options.find("--child"); child != words.options.end() && window)
    window = platform::FindWindowByClassAndTitle(window, child->second[0], child->second[1]);
  out << window.value() << '\n';
  return window ? kFound : kNotFound;
}

int Capture(const Words& words, std::ostream&) {
  ExpectPositional(words, 1, "capture OUT");
  const auto windowOption = words.options.find("--window");
  const WindowHandle window = windowOption == words.options.end()
                                  ? WindowHandle()
                                  : ParseHandle(windowOption->second[0], "--window");
  int32_t rect[4] = {0, 0, 0, 0};
  if (const auto given = words.options.find("--rect"); given != words.options.end())
    for (int i = 0; i < 4; ++i) rect[i] = ParseInt32(given->second[i], "--rect");
  const bool fromWindow = words.options.count("--from-window") != 0;
  if (fromWindow && !window) throw Failure("--from-window needs --window");
  const int32_t bits = BitsOption(words, 0);

  新位图操作类 image;
  bool taken = false;
  if (fromWindow) {
    taken = image.CaptureWindow(window, rect[0], rect[1], rect[2], rect[3], bits);
  } else {
    const auto origin = window ? platform::ClientToScreen(window, {0, 0}) : Point{0, 0};
    if (!origin) throw Failure("--window: no such window");
    taken = image.CaptureScreen(origin->x + rect[0], origin->y + rect[1], rect[2], rect[3], bits);
  }
  if (!taken) throw Failure("capture: nothing could be taken");
  WriteFileBytes(words.positional[0], image.ToBmpFileBytes());
  return kFound;
}

int Click(const Words& words, std::ostream&) {
  ExpectPositional(words, 3, "click HANDLE X Y");
  const auto option = [&](const char* name, int32_t fallback) {
    const auto given = words.options.find(name);
    return given == words.options.end() ? fallback : ParseInt32(given->second[0], name);
  };
  PostMouseAction(ParseHandle(words.positional[0], "HANDLE"), ParseInt32(words.positional[1], "X"),
                  ParseInt32(words.positional[2], "Y"), option("--button", mouse_button::kLeft),
                  option("--action", mouse_action::kClick));
  return kFound;
}

int Dispatch(const std::string& command, const Words& words, std::ostream& out) {
  if (command == "find") return Find(words, out);
  if (command == "find-all") return FindAll(words, out);
  if (command == "colour") return Colour(words, out);
  if (command == "convert") return Convert(words, out);
  if (command == "window") return Window(words, out);
  if (command == "capture") return Capture(words, out);
  return Click(words, out);
}

}  // namespace

int Run(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
    (arguments.empty() ? err : out) << kUsage;
    return arguments.empty() ? kBadInput : kFound;
  }
  const std::string& command = arguments[0];
  if (OptionsOfCommands().count(command) == 0) {
    err << "yfvision: unknown command '" << command << "' (see --help)\n";
    return kBadInput;
  }
  std::string error;
  const auto words = Split(command, arguments.subspan(1), error);
  if (!words) {
    err << "yfvision: " << error << '\n';
    return kBadInput;
  }
  try {
    return Dispatch(command, *words, out);
  } catch (const Failure& failure) {
    err << "yfvision: " << failure.message() << '\n';
    return kBadInput;
  }
}

}  // namespace yunfan::yfvision

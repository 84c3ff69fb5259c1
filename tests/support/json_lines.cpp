/*
 * A recursive-descent JSON parser, with member lookup and the reading of line-by-line logs beside
 * it. Value chooses a method by the first character, and objects and arrays call it again for what
 * they hold, with one shared position, `at_`, moving forward through the text. A syntax error
 * comes back as std::nullopt and is passed up from level to level, so one bad member rejects the
 * whole text.
 */
#include "tests/support/json_lines.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>

namespace yunfan::testing_support {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<Json> Document() {
    auto value = Value();
    // Only white space may follow the value: "1 2" stops at the 2 and is rejected.
    SkipSpace();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  std::optional<Json> Value() {
    SkipSpace();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '{') return ObjectValue();
    if (c == '[') return ArrayValue();
    if (c == '"') {
      auto s = StringValue();
      if (!s) return std::nullopt;
      return Json{*s};
    }
    if (Literal("null")) return Json{nullptr};
    if (Literal("true")) return Json{true};
    if (Literal("false")) return Json{false};
    return NumberValue();
  }

  std::optional<Json> ObjectValue() {
    ++at_;
    Json::Object object;
    if (Skip('}')) return Json{object};
    do {
      SkipSpace();
      auto key = StringValue();
      if (!key || !Skip(':')) return std::nullopt;
      auto value = Value();
      if (!value) return std::nullopt;
      // When a key comes twice, emplace keeps the first value.
      object.emplace(std::move(*key), std::move(*value));
    } while (Skip(','));
    if (!Skip('}')) return std::nullopt;
    return Json{object};
  }

  std::optional<Json> ArrayValue() {
    ++at_;
    Json::Array array;
    if (Skip(']')) return Json{array};
    do {
      auto value = Value();
      if (!value) return std::nullopt;
      array.push_back(std::move(*value));
    } while (Skip(','));
    if (!Skip(']')) return std::nullopt;
    return Json{array};
  }

  // Expects `at_` on the opening quote and leaves it just past the closing one. Text that ends
  // before the closing quote gives std::nullopt.
  std::optional<std::string> StringValue() {
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    std::string out;
    for (++at_; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        return out;
      }
      // The character after a backslash is taken here, so an escaped quote does not end the
      // string. One that is not in the list below, such as a quote, a slash or a backslash, stands
      // for itself.
      if (c == '\\' && ++at_ < text_.size()) {
        c = text_[at_];
        if (c == 'u') {
          if (!Unicode(out)) return std::nullopt;
          continue;
        }
        const std::size_t escape = std::string_view("btnfr").find(c);
        // Both lists have the same order: 'n' is at index 2 of the first, and the newline at index
        // 2 of the second.
        if (escape != std::string_view::npos) c = "\b\t\n\f\r"[escape];
      }
      out.push_back(c);
    }
    return std::nullopt;
  }

  // The four hexadecimal digits after "\u" at `at_`, and a low surrogate's
  // escape after a high one, appended to `out` as UTF-8; `at_` is left on the
  // last digit.
  bool Unicode(std::string& out) {
    std::optional<uint32_t> code = Hex4(at_ + 1);
    if (!code) return false;
    at_ += 4;
    // `at_` is on the last digit, so a following escape has its backslash at `at_ + 1` and its
    // digits from `at_ + 3`.
    if (*code >= 0xD800 && *code < 0xDC00 && text_.substr(at_ + 1, 2) == "\\u") {
      const std::optional<uint32_t> low = Hex4(at_ + 3);
      if (low && *low >= 0xDC00 && *low < 0xE000) {
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        at_ += 6;
      }
    }
    // The first byte tells the length, and each later one carries six bits: 0x4E2D becomes E4 B8
    // AD.
    const uint32_t c = *code;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
  }

  std::optional<uint32_t> Hex4(std::size_t from) const {
    if (from + 4 > text_.size()) return std::nullopt;
    uint32_t value = 0;
    const char* digits = text_.data() + from;
    // from_chars stops at the first character that is no hexadecimal digit, so the check of `end`
    // is what turns down "12G4".
    const auto [end, problem] = std::from_chars(digits, digits + 4, value, 16);
    if (problem != std::errc() || end != digits + 4) return std::nullopt;
    return value;
  }

  std::optional<Json> NumberValue() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    // An unknown word ends here too, having neither a minus nor a digit. A fraction is not
    // consumed: "1.5" stops at the dot, where the caller finds no separator or end and fails.
    if (at_ == start) return std::nullopt;
    return Json{static_cast<int64_t>(std::stoll(std::string(text_.substr(start, at_ - start))))};
  }

  bool Literal(std::string_view word) {
    // substr is cut short at the end of the text, so a word that no longer fits compares unequal.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Skip(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void SkipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// An absent key and a value that is no object both give the same shared null, so lookups can be
// chained without a check between them. A found member is returned by reference and lives no
// longer than its object.
const Json& Json::operator[](std::string_view key) const {
  static const Json null{nullptr};
  if (!std::holds_alternative<Object>(value)) return null;
  const auto found = object().find(key);
  return found == object().end() ? null : found->second;
}

std::optional<Json> ParseJson(std::string_view text) { return Parser(text).Document(); }

std::vector<Json> ReadJsonLines(const std::string& path) {
  // Through char8_t the path is taken as UTF-8, whatever the system's narrow encoding is.
  std::ifstream file{std::filesystem::path(std::u8string(path.begin(), path.end()))};
  std::vector<Json> lines;
  std::string line;
  // A last line without its newline may still be being written.
  while (std::getline(file, line)) {
    // getline sets eof when the text ends before a newline, which tells a partial line from a
    // finished one.
    if (file.eof()) break;
    if (auto parsed = ParseJson(line)) lines.push_back(std::move(*parsed));
  }
  return lines;
}

}  // namespace yunfan::testing_support

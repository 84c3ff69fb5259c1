#include "tests/support/json_lines.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace yunfan::testing_support {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<Json> Document() {
    auto value = Value();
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

  std::optional<std::string> StringValue() {
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    std::string out;
    for (++at_; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c == '\\' && ++at_ < text_.size()) {
        c = text_[at_];
        if (c == 'n')
          c = '\n';
        else if (c == 't')
          c = '\t';
      }
      out.push_back(c);
    }
    return std::nullopt;
  }

  std::optional<Json> NumberValue() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    if (at_ == start) return std::nullopt;
    return Json{static_cast<int64_t>(std::stoll(std::string(text_.substr(start, at_ - start))))};
  }

  bool Literal(std::string_view word) {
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

const Json& Json::operator[](std::string_view key) const {
  static const Json null{nullptr};
  if (!std::holds_alternative<Object>(value)) return null;
  const auto found = object().find(key);
  return found == object().end() ? null : found->second;
}

std::optional<Json> ParseJson(std::string_view text) { return Parser(text).Document(); }

std::vector<Json> ReadJsonLines(const std::string& path) {
  std::ifstream file{std::filesystem::path(std::u8string(path.begin(), path.end()))};
  std::vector<Json> lines;
  std::string line;
  // A last line without its newline may still be being written.
  while (std::getline(file, line)) {
    if (file.eof()) break;
    if (auto parsed = ParseJson(line)) lines.push_back(std::move(*parsed));
  }
  return lines;
}

}  // namespace yunfan::testing_support

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace yunfan::yfvision {

// `utf8` as a JSON string, quotes included, in ASCII alone: a quote, a
// backslash and every control character escaped, and every character past
// ASCII written as \uXXXX (a pair of them past U+FFFF). Whatever code page a
// console or a script's pipe assumes, the line reads the same. Bytes that are
// no valid UTF-8 come out as U+FFFD, so the line stays valid JSON.
std::string JsonString(std::string_view utf8);

// One JSON object, built member by member in the order added; keys are
// written as they are given (the program's own words).
class JsonObject {
 public:
  JsonObject& Number(std::string_view key, int64_t value);
  JsonObject& Text(std::string_view key, std::string_view utf8);
  JsonObject& Flag(std::string_view key, bool value);
  JsonObject& Object(std::string_view key, const JsonObject& value);
  JsonObject& Objects(std::string_view key, std::span<const JsonObject> values);
  JsonObject& Texts(std::string_view key, std::span<const std::string> values);
  // Every member of `other` after these.
  JsonObject& Merge(const JsonObject& other);

  bool empty() const { return members_.empty(); }
  // The object on one line, without a line end.
  std::string str() const { return std::string("{").append(members_).append("}"); }

 private:
  JsonObject& Member(std::string_view key, std::string_view json);

  std::string members_;
};

}  // namespace yunfan::yfvision

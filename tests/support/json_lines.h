#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace yunfan::testing_support {

// Just enough JSON to read the stand-in table client's log and yfvision's
// lines: null, booleans, whole numbers, strings (their escapes decoded to
// UTF-8), arrays and objects.
struct Json {
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json, std::less<>>;
  std::variant<std::nullptr_t, bool, int64_t, std::string, Array, Object> value;

  bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
  int64_t number() const { return std::get<int64_t>(value); }
  const std::string& text() const { return std::get<std::string>(value); }
  const Array& array() const { return std::get<Array>(value); }
  const Object& object() const { return std::get<Object>(value); }
  // A member of an object; a null value when the key is absent.
  const Json& operator[](std::string_view key) const;
};

std::optional<Json> ParseJson(std::string_view text);

// Every complete line of the file that parses, in order.
std::vector<Json> ReadJsonLines(const std::string& path);

}  // namespace yunfan::testing_support

/*
 * Builds one-line JSON text by appending to a string, with no tree of values in between. The typed
 * adders turn their value into finished JSON and hand it to Member, which writes the comma, the
 * key and the colon. The braces are added only when str() is called, so an object can still grow
 * after it has been printed or nested. A nested object is copied in as text, and later changes to
 * it do not reach its parent.
 */
#include "tools/yfvision/json_object.h"

#include <cstdio>

#include "core/utf8.h"

namespace yunfan::yfvision {

std::string JsonString(std::string_view utf8) {
  std::string json = "\"";
  // ASCII comes through the conversion byte for byte; anything else is one
  // UTF-16 unit an escape, which is what a surrogate pair needs too.
  for (const char16_t unit : Utf8ToUtf16(utf8)) {
    switch (unit) {
      case u'"':
        json += "\\\"";
        continue;
      case u'\\':
        json += "\\\\";
        continue;
      case u'\n':
        json += "\\n";
        continue;
      case u'\r':
        json += "\\r";
        continue;
      case u'\t':
        json += "\\t";
        continue;
      case u'\b':
        json += "\\b";
        continue;
      case u'\f':
        json += "\\f";
        continue;
      default:
        break;
    }
    if (unit >= 0x20 && unit < 0x7F) {
      json += static_cast<char>(unit);
      continue;
    }
    // An escape takes six characters and the terminating zero, which fits because a UTF-16 unit
    // never needs more than four hex digits.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
    json += escape;
  }
  return json + "\"";
}

namespace {

// "[a,b,...]", each value written by `toJson`.
template <typename Value, typename ToJson>
std::string ArrayOf(std::span<const Value> values, ToJson toJson) {
  std::string array = "[";
  for (const Value& value : values) {
    // A size above 1 means something already follows the bracket. This works because even an empty
    // element is written as two characters, {} or a pair of quotes.
    if (array.size() > 1) array += ',';
    array += toJson(value);
  }
  array += ']';
  return array;
}

}  // namespace

// `json` goes in unchecked, so it must already be a complete JSON value. A repeated key is not
// noticed and appears twice.
JsonObject& JsonObject::Member(std::string_view key, std::string_view json) {
  if (!members_.empty()) members_ += ',';
  members_ += JsonString(key);
  members_ += ':';
  members_ += json;
  return *this;
}

JsonObject& JsonObject::Number(std::string_view key, int64_t value) {
  return Member(key, std::to_string(value));
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view utf8) {
  return Member(key, JsonString(utf8));
}

JsonObject& JsonObject::Flag(std::string_view key, bool value) {
  return Member(key, value ? "true" : "false");
}

JsonObject& JsonObject::Object(std::string_view key, const JsonObject& value) {
  return Member(key, value.str());
}

JsonObject& JsonObject::Objects(std::string_view key, std::span<const JsonObject> values) {
  return Member(key, ArrayOf(values, [](const JsonObject& value) { return value.str(); }));
}

JsonObject& JsonObject::Texts(std::string_view key, std::span<const std::string> values) {
  return Member(key, ArrayOf(values, [](const std::string& value) { return JsonString(value); }));
}

JsonObject& JsonObject::Merge(const JsonObject& other) {
  // The comma is needed only between two non-empty lists; with either side empty it would leave a
  // stray one.
  if (!members_.empty() && !other.members_.empty()) members_ += ',';
  members_ += other.members_;
  return *this;
}

}  // namespace yunfan::yfvision

/*
 * Builds the log's JSON lines by hand, joining fixed keys with numbers and quoted strings. Names
 * and label texts go through JsonString, which escapes them, while numbers and booleans are
 * written bare. PhaseLine places the array from TextMembers inside its own object before closing
 * it. The functions keep no state and only return the text, so writing it out is up to the caller.
 */
#include "tools/table-sim/log_lines.h"

#include <cstdio>

namespace yunfan::table_sim {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
    // control characters below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      // The escape takes six characters and the terminator a seventh.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string MouseLine(const MouseMessage& message, std::optional<Button> hit) {
  std::string line =
      "{\"event\":\"mouse\",\"msg\":" + JsonString(MouseMessageName(message.message));
  line += ",\"wParam\":" + std::to_string(message.wParam);
  line += ",\"x\":" + std::to_string(message.x);
  line += ",\"y\":" + std::to_string(message.y);
  // Without a hit the member is still written, as a bare null rather than the string "null".
  line += ",\"hit\":" + (hit ? JsonString(ButtonName(*hit)) : std::string("null"));
  return line + "}";
}

namespace {

// The result starts with a comma, so it must follow another member of an object that is still
// open.
std::string TextMembers(std::span<const TextLabel> labels) {
  std::string members = ",\"text\":[";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const TextLabel& label = labels[i];
    const Rect& r = label.cell;
    if (i > 0) members += ',';
    members += "{\"kind\":" + JsonString(LabelKindName(label.kind));
    // A negative seat means the label belongs to no seat, and the key is left out; seat 0 is
    // written.
    if (label.seat >= 0) members += ",\"seat\":" + std::to_string(label.seat);
    members += ",\"text\":" + JsonString(label.text);
    if (label.kind == LabelKind::kChips) members += ",\"value\":" + std::to_string(label.value);
    members += ",\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y);
    members += ",\"w\":" + std::to_string(r.width) + ",\"h\":" + std::to_string(r.height);
    // As 0x00BBGGRR, the colour value the readers take.
    const uint32_t colour = label.colour[0] << 16 | label.colour[1] << 8 | label.colour[2];
    // Written in decimal, as JSON has no hexadecimal numbers: colour bytes 0x10, 0x20, 0x30 make
    // 0x102030, logged as 1056816.
    members += ",\"colour\":" + std::to_string(colour);
    // The std::string is needed because two character pointers cannot be added.
    members += std::string(",\"drawn\":") + (label.drawn ? "true" : "false") + "}";
  }
  return members + "]";
}

}  // namespace

std::string PhaseLine(Phase phase, int round, std::span<const PlacedButton> shown,
                      std::span<const TextLabel> labels) {
  std::string line = "{\"event\":\"phase\",\"phase\":" + JsonString(PhaseName(phase));
  line += ",\"round\":" + std::to_string(round) + ",\"shown\":[";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Rect& r = shown[i].rect;
    if (i > 0) line += ',';
    line += "{\"name\":" + JsonString(ButtonName(shown[i].button));
    line += ",\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y);
    line += ",\"w\":" + std::to_string(r.width) + ",\"h\":" + std::to_string(r.height) + "}";
  }
  line += "]";
  // With no labels the "text" key is missing altogether, not an empty array, whereas "shown" is
  // written even when empty.
  if (!labels.empty()) line += TextMembers(labels);
  return line + "}";
}

std::string ReadyLine(Mode mode, uint64_t window, uint32_t process, Skin skin, int scalePercent,
                      bool glow, int noise) {
  // The first + joins a literal to the std::string from JsonString, which makes the rest of the
  // chain string concatenation.
  return "{\"event\":\"ready\",\"mode\":" + JsonString(ModeName(mode)) +
         ",\"window\":" + std::to_string(window) + ",\"process\":" + std::to_string(process) +
         ",\"skin\":" + JsonString(SkinName(skin)) + ",\"scale\":" + std::to_string(scalePercent) +
         ",\"glow\":" + (glow ? "true" : "false") + ",\"noise\":" + std::to_string(noise) + "}";
}

std::string ExitLine(int rounds) {
  return "{\"event\":\"exit\",\"rounds\":" + std::to_string(rounds) + "}";
}

}  // namespace yunfan::table_sim

/*
 * Writes results either as plain text or as one JSON object a line, as json_ decides. The methods
 * for found places prepare both forms and leave the choice to Either, while NotFound prints in
 * text mode only. Results go to out_ and warnings to err_, so a script can read the results
 * undisturbed.
 */
#include "tools/yfvision/results.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "vision/template_search.h"

namespace yunfan::yfvision {

void AddJsonFlag(CLI::App& app, bool& json) {
  app.add_flag("--json", json,
               "one JSON object a line for each result (none when nothing is found); a failure "
               "as {\"error\": ...} on stderr");
}

void TellFailure(std::ostream& err, bool json, const std::string& message,
                 const std::string& reason) {
  // The text form joins message and reason; the JSON form carries the joined text as "error" and
  // repeats the reason by itself, so a script need not split it.
  const std::string full = reason.empty() ? message : message + ": " + reason;
  if (!json) {
    err << "yfvision: " << full << '\n';
    return;
  }
  JsonObject failure;
  failure.Text("error", full);
  if (!reason.empty()) failure.Text("reason", reason);
  err << failure.str() << '\n';
}

void Results::Coordinates(int32_t x, int32_t y) {
  const std::string text = std::to_string(x) + ' ' + std::to_string(y) + '\n';
  // Both coordinates negative stand for no match; the text form still prints them.
  if (x < 0 && y < 0) return NotFound(text);
  Either(text, JsonObject().Number("x", x).Number("y", y));
}

void Results::NotFound(const std::string& text) {
  if (!json_) out_ << text;
}

void Results::Place(int32_t x, int32_t y, const std::optional<AnchoredPicture>& centreOf) {
  // A negative x skips the centring, which would otherwise shift the not-found mark to some other
  // point.
  if (!centreOf || x < 0) return Coordinates(x, y);
  // (x, y) is where the anchor lies, so subtracting the anchor gives the picture's top left
  // corner: 50 40 with the anchor at 5 3 gives 45 37.
  const Point centre = TemplateCentre({x - centreOf->anchor.x, y - centreOf->anchor.y},
                                      centreOf->width, centreOf->height);
  Coordinates(centre.x, centre.y);
}

void Results::Near(const NearMatch& match) {
  const Point centre = TemplateCentre(match.place, match.width, match.height);
  // The unlike count and the scale appear only in JSON; the text line keeps to the two
  // coordinates.
  Either(std::to_string(centre.x) + ' ' + std::to_string(centre.y) + '\n',
         JsonObject()
             .Number("x", centre.x)
             .Number("y", centre.y)
             .Number("unlike", match.unlike)
             .Number("scale", match.scalePercent));
}

// `text` must bring its own line end, since one is added only after the JSON object.
void Results::Either(const std::string& text, const JsonObject& object) {
  if (json_)
    out_ << object.str() << '\n';
  else
    out_ << text;
}

void Results::Warning(const std::string& message, const JsonObject& object) {
  if (json_)
    err_ << object.str() << '\n';
  else
    err_ << "yfvision: " << message << '\n';
}

}  // namespace yunfan::yfvision

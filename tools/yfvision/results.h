#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/geometry.h"
#include "tools/yfvision/json_object.h"
#include "vision/near_search.h"

namespace CLI {
class App;
}

namespace yunfan::yfvision {

// --json on a command that prints results: each result one JSON object a
// line on stdout, and a failure or warning one on stderr.
void AddJsonFlag(CLI::App& app, bool& json);

// A failure on stderr: "yfvision: MESSAGE: REASON", or as JSON
// {"error":"MESSAGE: REASON","reason":"REASON"}, the reason (the system's or
// the decoder's words) only when there is one.
void TellFailure(std::ostream& err, bool json, const std::string& message,
                 const std::string& reason);

// A picture (a pattern's, a text's cell) of width x height whose anchor lies
// at `anchor` within it.
struct AnchoredPicture {
  Point anchor;
  int32_t width = 0, height = 0;
};

// Where a command's results go: lines of text for a person, or with --json
// one JSON object a line. A place not found (-1 -1) is a line of text only:
// in JSON no place is no line, for find as for find-all.
class Results {
 public:
  Results(std::ostream& out, std::ostream& err, bool json) : out_(out), err_(err), json_(json) {}

  bool json() const { return json_; }

  // "X Y", or {"x":X,"y":Y}.
  void Coordinates(int32_t x, int32_t y);
  // A place a search reports by its anchor: as it is, or with `centreOf` the
  // centre of the picture there, by the rule the template searches report
  // theirs.
  void Place(int32_t x, int32_t y, const std::optional<AnchoredPicture>& centreOf);
  // A place the near search found, by the centre of the scaled template
  // there: "X Y", or {"x":X,"y":Y,"unlike":D,"scale":S}.
  void Near(const NearMatch& match);
  // What a command that found nothing prints in words (-1 -1, -1, 0); in
  // JSON nothing.
  void NotFound(const std::string& text);
  // A result told in words or as an object, whichever was asked for; `text`
  // has its line ends.
  void Either(const std::string& text, const JsonObject& object);
  // A warning beside the results on stderr: "yfvision: MESSAGE", or the
  // object, which says it with its details.
  void Warning(const std::string& message, const JsonObject& object);

 private:
  std::ostream& out_;
  std::ostream& err_;
  bool json_;
};

}  // namespace yunfan::yfvision

/*
 * Turns the near-search words of a command line into NearOptions and guards the pictures such a
 * search takes. AddNearOptions binds the fields of a NearWords to the parser, and once parsing is
 * done Options() reads them. CheckNearSearch then puts the result to the search itself, and a
 * refusal leaves as a CommandFailure.
 */
#include "tools/yfvision/near_words.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <limits>

#include "bitmap/bmp_decoder.h"
#include "tools/yfvision/command_support.h"

namespace yunfan::yfvision {
namespace {

// Each PCT of "PCT[,PCT...]", held within 32 bits so that one far out of
// range is still refused as out of range.
std::vector<int32_t> ScalesOf(const std::string& text) {
  std::vector<int32_t> scales;
  // The bound includes text.size() so that an empty text or a trailing comma still yields an empty
  // piece for ParseNumber instead of being dropped. "100,150" gives the pieces at 0 to 3 and 4 to
  // 7, then start is 8 and the loop ends.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const int64_t percent = ParseNumber(text.substr(start, end - start), "--scale");
    // A bare cast could wrap into the valid range: 4294967396 would become 100.
    scales.push_back(static_cast<int32_t>(std::clamp<int64_t>(
        percent, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    start = end + 1;
  }
  return scales;
}

}  // namespace

std::optional<NearOptions> NearWords::Options() const {
  // Presence counts, not the value: --tolerance 0 alone still asks for a near search.
  if (!tolerance && !sharePercent && !scales) return std::nullopt;
  NearOptions options;
  options.tolerance = tolerance.value_or(0);
  // A tolerance alone allows no pixel to be unlike.
  options.sharePercent = sharePercent.value_or(0.0);
  // Without --scale the default list of NearOptions stays in place.
  if (scales) options.scalePercents = ScalesOf(*scales);
  return options;
}

void AddNearOptions(CLI::App& app, NearWords& words) {
  // The parser keeps references to these fields, so `words` must outlive the parsing.
  app.add_option("--tolerance", words.tolerance,
                 "near search: how far each of red, green and blue may be off, 0 to 255");
  app.add_option("--share", words.sharePercent,
                 "near search: the percentage of the template's pixels that may be unlike, 0 to "
                 "50 (default 0)");
  app.add_option("--scale", words.scales,
                 "near search: the template's sizes in percent, 100 to 200, tried in turn "
                 "(default 100)");
}

BgraImage ReadTrueColours(const std::string& path) {
  // ReadImage has checked that the bytes decode.
  std::optional<BgraImage> colours = DecodeBmp(ReadImage(path));
  if (!colours) throw CommandFailure(path + ": not a BMP file that can be decoded");
  // The move is explicit because returning *colours alone would copy the whole picture.
  return std::move(*colours);
}

void CheckNearSearch(const BgraImage& picture, const NearOptions& options) {
  CheckNearSearch(picture.view(), options);
}

void CheckNearSearch(const BgraView& picture, const NearOptions& options) {
  const std::string refusal = NearSearchRefusal(picture, options);
  if (!refusal.empty()) throw CommandFailure("near search: " + refusal);
}

}  // namespace yunfan::yfvision

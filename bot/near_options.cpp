#include "bot/near_options.h"

#include <algorithm>
#include <charconv>

#include "vision/near_search.h"

namespace yunfan {
namespace {

bool InRange(int32_t percent) {
  return percent >= kLeastNearScalePercent && percent <= kMostNearScalePercent;
}

void AddOnce(std::vector<int32_t>& scales, int32_t percent) {
  if (std::find(scales.begin(), scales.end(), percent) == scales.end()) scales.push_back(percent);
}

}  // namespace

std::optional<NearPlay> ParseScaleChoice(std::string_view text, std::string& why) {
  NearPlay play;
  if (text == "auto") {
    play.autoScale = true;
    play.scales.assign(std::begin(kAutoScales), std::end(kAutoScales));
    return play;
  }
  play.scales.clear();
  const std::string range = "from " + std::to_string(kLeastNearScalePercent) + " to " +
                            std::to_string(kMostNearScalePercent);
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view word = text.substr(0, comma);
    int32_t percent = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), percent);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
      why = "expected auto or percents " + range + " separated by commas, not \"" +
            std::string(word) + "\"";
      return std::nullopt;
    }
    if (!InRange(percent)) {
      why = "a scale of " + std::to_string(percent) + " % is out of range: " + range;
      return std::nullopt;
    }
    if (std::find(play.scales.begin(), play.scales.end(), percent) != play.scales.end()) {
      why = "the scale " + std::to_string(percent) + " is given twice";
      return std::nullopt;
    }
    play.scales.push_back(percent);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return play;
}

std::vector<int32_t> ScalesToTry(const NearPlay& play, std::optional<int32_t> kept,
                                 std::optional<int32_t> stretch) {
  if (!play.autoScale) return play.scales;
  std::vector<int32_t> scales;
  if (kept && InRange(*kept)) scales.push_back(*kept);
  AddOnce(scales, 100);
  // Only a stretch among auto's own: the pictures' separation was measured
  // at those before the bot started.
  if (stretch &&
      std::find(std::begin(kAutoScales), std::end(kAutoScales), *stretch) != std::end(kAutoScales))
    AddOnce(scales, *stretch);
  for (const int32_t percent : kAutoScales) AddOnce(scales, percent);
  return scales;
}

std::vector<int32_t> ScalesKnownAtStart(const NearPlay& play) { return play.scales; }

}  // namespace yunfan

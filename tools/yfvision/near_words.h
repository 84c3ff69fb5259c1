#pragma once

#include <optional>
#include <string>

#include "core/bgra_image.h"
#include "vision/near_search.h"

namespace CLI {
class App;
}

// The options that turn find, find-all and explain into a near search, and
// the true-colour pictures that search takes.
namespace yunfan::yfvision {

struct NearWords {
  std::optional<int32_t> tolerance;
  std::optional<double> sharePercent;
  std::optional<std::string> scales;  // PCT[,PCT...]

  // The near search asked for, or none when no option of it was given (the
  // search is then the exact one). A scale that is no number is refused
  // here; ranges are the search's to judge (CheckNearSearch).
  std::optional<NearOptions> Options() const;
};

void AddNearOptions(CLI::App& app, NearWords& words);

// An image file decoded to its true colours (an 8-bit BMP through its own
// colour table), refused as ReadImage refuses.
BgraImage ReadTrueColours(const std::string& path);

// Refuses options out of range or a picture too plain to be searched near,
// with the search's own reason.
void CheckNearSearch(const BgraImage& picture, const NearOptions& options);
void CheckNearSearch(const BgraView& picture, const NearOptions& options);

}  // namespace yunfan::yfvision

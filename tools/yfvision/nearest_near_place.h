#pragma once

#include <optional>

#include "core/bgra_image.h"
#include "vision/near_search.h"

namespace yunfan::yfvision {

// Where a template that a near search with these options does not find
// comes nearest: the place with the fewest unlike pixels (as a share of the
// scaled template's), ties broken as FindNearTemplate breaks them. None when
// the template is larger than the image at every scale. The options must
// pass NearSearchRefusal.
std::optional<NearMatch> NearestNearPlace(const BgraView& image, const BgraView& templ,
                                          const NearOptions& options);

}  // namespace yunfan::yfvision

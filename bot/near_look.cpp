#include "bot/near_look.h"

#include <algorithm>
#include <numeric>

#include "vision/near_search.h"
#include "vision/template_search.h"

namespace yunfan {
namespace {

Rect PlaceOf(const PassFind& find) {
  return TemplateBoxAround(find.at.x, find.at.y, find.width, find.height);
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Fewer unlike as a share of the picture's pixels, compared without
// division.
bool Nearer(const PassFind& a, const PassFind& b) {
  return a.unlike * b.pixels() < b.unlike * a.pixels();
}

}  // namespace

NearLook::NearLook(std::vector<BgraImage> pictures, NearPlay play)
    : pictures_(std::move(pictures)), play_(std::move(play)) {}

void NearLook::SetStretch(std::optional<int32_t> percent) {
  std::lock_guard lock(mutex_);
  stretch_ = percent;
}

std::optional<int32_t> NearLook::KeptScale() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

void NearLook::Look(const BgraView& image, std::span<const std::size_t> which,
                    std::span<PassFind> finds) {
  const bool anyMissing = std::any_of(finds.begin(), finds.end(),
                                      [](const PassFind& find) { return !find.at.found(); });
  if (!anyMissing) return;
  std::vector<int32_t> scales;
  {
    std::lock_guard lock(mutex_);
    scales = ScalesToTry(play_, kept_, stretch_);
  }
  for (const int32_t percent : scales) {
    std::vector<PassFind> looked = LookAtScale(image, which, finds, percent);
    const bool anyNear =
        std::any_of(looked.begin(), looked.end(), [](const PassFind& f) { return f.isNear; });
    if (!anyNear) continue;
    std::copy(looked.begin(), looked.end(), finds.begin());
    if (play_.autoScale) {
      std::lock_guard lock(mutex_);
      kept_ = percent;
    }
    return;
  }
}

std::vector<PassFind> NearLook::LookAtScale(const BgraView& image,
                                            std::span<const std::size_t> which,
                                            std::span<const PassFind> exact, int32_t percent) {
  std::vector<PassFind> looked(exact.begin(), exact.end());
  const NearOptions options{play_.tolerance, play_.sharePercent, {percent}};
  for (std::size_t i = 0; i < looked.size(); ++i) {
    // A picture of the caller's that is none of these is looked for exactly only.
    if (looked[i].at.found() || which[i] >= pictures_.size()) continue;
    const auto match = FindNearTemplate(image, pictures_[which[i]].view(), options);
    if (!match) continue;
    const Point centre = TemplateCentre(match->place, match->width, match->height);
    looked[i] = {{centre.x, centre.y}, true, match->unlike, percent, match->width, match->height};
  }
  KeepNearestOfOverlapping(looked);
  return looked;
}

void KeepNearestOfOverlapping(std::span<PassFind> finds) {
  std::vector<std::size_t> order(finds.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (!finds[a].isNear || !finds[b].isNear) return !finds[a].isNear && finds[b].isNear;
    return Nearer(finds[a], finds[b]);
  });
  std::vector<Rect> kept;
  for (const std::size_t i : order) {
    PassFind& find = finds[i];
    if (!find.at.found()) continue;
    const Rect place = PlaceOf(find);
    if (find.isNear && std::any_of(kept.begin(), kept.end(),
                                   [&](const Rect& other) { return Overlap(place, other); })) {
      find = PassFind{{}, false, 0, 100, find.width, find.height};
      continue;
    }
    kept.push_back(place);
  }
}

}  // namespace yunfan

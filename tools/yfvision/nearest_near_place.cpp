#include "tools/yfvision/nearest_near_place.h"

namespace yunfan::yfvision {
namespace {

// The largest share, from the options' own up to the most a search takes,
// under which the template is not too plain to search: the wider it is,
// the more places the quick search can rank.
double WidestSearchableShare(const BgraView& templ, NearOptions options) {
  double searchable = options.sharePercent, refused = kMostNearSharePercent;
  options.sharePercent = refused;
  if (NearSearchRefusal(templ, options).empty()) return refused;
  for (int step = 0; step < 24; ++step) {
    options.sharePercent = (searchable + refused) / 2;
    (NearSearchRefusal(templ, options).empty() ? searchable : refused) = options.sharePercent;
  }
  return searchable;
}

// How many of `count` pixels differ in red, green or blue by more than
// `tolerance`: written without branches, so the compiler can vectorise it.
int64_t UnlikeInRow(const uint8_t* a, const uint8_t* b, int32_t count, int32_t tolerance) {
  int32_t unlike = 0;
  for (int32_t i = 0; i < count * 4; i += 4) {
    const int32_t blue = a[i] - b[i], green = a[i + 1] - b[i + 1], red = a[i + 2] - b[i + 2];
    unlike += static_cast<int32_t>((blue > tolerance) | (blue < -tolerance) | (green > tolerance) |
                                   (green < -tolerance) | (red > tolerance) | (red < -tolerance));
  }
  return unlike;
}

// Unlike pixels of `templ` at (left, top), counted row by row until there
// are `stopAt` or more.
int64_t UnlikeUpTo(const BgraView& image, const BgraView& templ, int32_t left, int32_t top,
                   int32_t tolerance, int64_t stopAt) {
  int64_t unlike = 0;
  for (int32_t y = 0; y < templ.height && unlike < stopAt; ++y)
    unlike += UnlikeInRow(image.row(top + y) + std::ptrdiff_t{left} * 4, templ.row(y), templ.width,
                          tolerance);
  return unlike;
}

// Every place of every scale, in the search's order, each counted only as
// far as it could still beat the best so far: slow where nothing is near,
// which only a template matching nowhere within the widest share comes to.
std::optional<NearMatch> NearestByEveryPlace(const BgraView& image, const BgraView& templ,
                                             const NearOptions& options) {
  std::optional<NearMatch> best;
  for (const int32_t scale : options.scalePercents)
    for (const BgraImage& phase : StretchedPictures(templ, scale)) {
      const BgraView view = phase.view();
      if (view.width > image.width || view.height > image.height) continue;
      const int64_t pixels = int64_t{view.width} * view.height;
      for (int32_t top = image.height - view.height; top >= 0; --top)
        for (int32_t left = 0; left + view.width <= image.width; ++left) {
          // As many unlike as the best has, as a share, cannot beat it.
          const int64_t bestPixels = best ? int64_t{best->width} * best->height : 1;
          const int64_t stopAt =
              best ? (best->unlike * pixels + bestPixels - 1) / bestPixels : pixels + 1;
          const int64_t unlike = UnlikeUpTo(image, view, left, top, options.tolerance, stopAt);
          if (!best || unlike * bestPixels < best->unlike * pixels)
            best = NearMatch{{left, top}, view.width, view.height, unlike, scale};
          if (best->unlike == 0) return best;
        }
    }
  return best;
}

}  // namespace

std::optional<NearMatch> NearestNearPlace(const BgraView& image, const BgraView& templ,
                                          const NearOptions& options) {
  NearOptions widest = options;
  widest.sharePercent = WidestSearchableShare(templ, options);
  if (widest.sharePercent > options.sharePercent)
    if (std::optional<NearMatch> found = FindNearTemplate(image, templ, widest)) return found;
  return NearestByEveryPlace(image, templ, options);
}

}  // namespace yunfan::yfvision

#include "vision/recognition_object.h"

#include <algorithm>
#include <limits>

#include "bitmap/nearest_colour.h"
#include "core/colour.h"
#include "core/saturate.h"
#include "platform/window.h"
#include "vision/byte_search.h"
#include "vision/colour_search.h"
#include "vision/image_library.h"
#include "vision/pixel_image.h"
#include "vision/pixel_image_fill.h"
#include "vision/region_grab.h"
#include "vision/template_search.h"

namespace yunfan {
namespace {

constexpr uint32_t kNoColour = 0xFFFFFFFF;

// Decodes a BMP file into an 8-bit image kept in `cache`. An empty `bmp`
// keeps what the cache holds; a picture that does not decode leaves it empty.
bool LoadInto(PixelImage& cache, std::span<const uint8_t> bmp) {
  if (bmp.empty()) return !cache.empty();
  if (FillPixelImageFromBmp(bmp, cache)) return true;
  cache.clear();
  return false;
}

Point CentreOf(const Point& topLeft, const PixelImage& templ) {
  return TemplateCentre(topLeft, templ.width, templ.height);
}

// A template looked for in the window operation's last capture, its centre
// in the window's coordinates. The template is looked up even without an
// image: it becomes the one an empty template asks for next.
MatchPoint FindInWindowCapture(SearchCaches& caches, std::span<const uint8_t> templateBmp,
                               bool captured, int32_t left, int32_t top) {
  const PixelImage* templ = caches.windowTemplates.Get(templateBmp);
  if (!captured || templ == nullptr) return {};
  const auto match = FindFirstTemplate(caches.templateWindowCapture.rows(), templ->rows());
  if (!match) return {};
  return ToMatchPoint(CentreOf(*match, *templ), left, top);
}

// Goes on with a colour search from where the last one ended and records
// where this one ends. The hit is a pixel offset into the stored rows.
std::optional<int64_t> ContinueColourSearch(ColourSearchState& state, const ByteRows& image,
                                            int32_t tolerance) {
  std::optional<int64_t> hit;
  // Without a colour supplied since start-up an exact search finds nothing,
  // and a search with a tolerance looks near value 0.
  if (state.colourByte || tolerance != 0)
    hit = FindPixelNear(image, std::max<int64_t>(state.lastHit, 0), state.colourByte.value_or(0),
                        tolerance);
  state.lastHit = hit ? *hit + 1 : -1;
  return hit;
}

MatchPoint PointAtOffset(int64_t offset, const ByteRows& image) {
  return {static_cast<int32_t>(offset % image.stride),
          static_cast<int32_t>(image.height - offset / image.stride - 1)};
}

void StartColourSearch(ColourSearchState& state, std::optional<uint32_t> colour) {
  if (!colour) return;
  state.colourByte = NearestPalette256Index(ColourRef(*colour));
  state.lastHit = 0;
}

int32_t ToPosition(int64_t position) {
  return position > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(position);
}

}  // namespace

std::vector<uint8_t> 识图3类::CapturePixelBytes(WindowHandle window, int32_t left, int32_t top,
                                                int32_t width, int32_t height,
                                                bool fromWindow) const {
  新位图操作类 image;
  CaptureRegion(image, {window, left, top, width, height, fromWindow}, ClientCut::kAsAsked);
  return image.GetPixelBytes();
}

uint32_t 识图3类::GetPixelColour(WindowHandle window, int32_t x, int32_t y, bool fromWindow) const {
  新位图操作类 image;
  if (fromWindow) {
    image.CaptureWindow(window, x, y, 1, 1, 24);
  } else {
    const auto origin = window ? platform::ClientToScreen(window, {0, 0}) : Point{0, 0};
    if (!origin) return kNoColour;
    image.CaptureScreen(SaturateToInt32(int64_t{origin->x} + x),
                        SaturateToInt32(int64_t{origin->y} + y), 1, 1, 24);
  }
  return image.ReadPixel(0, 0);
}

MatchPoint 识图3类::FindColourInWindow(std::optional<uint32_t> colour, WindowHandle window,
                                       int32_t left, int32_t top, int32_t width, int32_t height,
                                       int32_t tolerance, bool fromWindow) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindColourInWindow));
  ColourSearchState& state = library.Caches().colourInWindow;
  PixelImage& image = library.Caches().colourWindowCapture;
  StartColourSearch(state, colour);
  const bool captured = GrabRegionForSearch({window, left, top, width, height, fromWindow}, image);
  // Positions count from the captured rectangle's corner: left and top are
  // not added back.
  const ByteRows rows = captured ? image.rows() : ByteRows{};
  const auto hit = ContinueColourSearch(state, rows, tolerance);
  return hit ? PointAtOffset(*hit, rows) : MatchPoint{};
}

MatchPoint 识图3类::FindTemplateInWindow(std::span<const uint8_t> templateBmp, WindowHandle window,
                                         int32_t left, int32_t top, int32_t width, int32_t height,
                                         bool fromWindow) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindTemplateInWindow));
  SearchCaches& caches = library.Caches();
  caches.templateWindowSource = {};
  const bool captured = GrabRegionForSearch({window, left, top, width, height, fromWindow},
                                            caches.templateWindowCapture);
  return FindInWindowCapture(caches, templateBmp, captured, left, top);
}

bool 识图3类::FindTemplatesInWindow(std::span<const std::span<const uint8_t>> templates,
                                    WindowHandle window, const TemplateFound& found,
                                    const ImageSeen& see, bool fromWindow) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindTemplateInWindow));
  SearchCaches& caches = library.Caches();
  const bool captured = GrabRegion({window, 0, 0, 0, 0, fromWindow}, [&](const BgraView& shown) {
    if (see) see(shown);
    return RefillPixelImage(shown, caches.templateWindowSource, caches.templateWindowCapture);
  });
  for (std::size_t i = 0; i < templates.size(); ++i)
    found(i, FindInWindowCapture(caches, templates[i], captured, 0, 0));
  return captured;
}

bool 识图3类::FindTemplatesInWindowThen(std::span<const std::span<const uint8_t>> templates,
                                        WindowHandle window, const TemplateFound& found,
                                        const ImageSeen& see, const ImageSeen& afterwards,
                                        bool fromWindow) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindTemplateInWindow));
  SearchCaches& caches = library.Caches();
  // The true-colour image lives only while the grab hands it over, so the
  // searches run inside.
  bool searched = false;
  const bool captured = GrabRegion({window, 0, 0, 0, 0, fromWindow}, [&](const BgraView& shown) {
    if (see) see(shown);
    if (!RefillPixelImage(shown, caches.templateWindowSource, caches.templateWindowCapture))
      return false;
    for (std::size_t i = 0; i < templates.size(); ++i)
      found(i, FindInWindowCapture(caches, templates[i], true, 0, 0));
    searched = true;
    if (afterwards) afterwards(shown);
    return true;
  });
  if (!searched)
    for (std::size_t i = 0; i < templates.size(); ++i)
      found(i, FindInWindowCapture(caches, templates[i], false, 0, 0));
  return captured;
}

MatchPoint 识图3类::FindColourInImage(std::span<const uint8_t> image,
                                      std::optional<uint32_t> colour, int32_t tolerance) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindColourInImage));
  ColourSearchState& state = library.Caches().colourInImage;
  PixelImage& picture = library.Caches().colourImage;
  StartColourSearch(state, colour);
  // A new picture is searched on from where the last search ended.
  if (!image.empty()) LoadInto(picture, image);
  const auto hit = ContinueColourSearch(state, picture.rows(), tolerance);
  return hit ? PointAtOffset(*hit, picture.rows()) : MatchPoint{};
}

MatchPoint 识图3类::FindTemplateInImage(std::span<const uint8_t> image,
                                        std::span<const uint8_t> templateBmp) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindTemplateInImage));
  PixelImage& picture = library.Caches().templateSearchImage;
  PixelImage& templ = library.Caches().templateSearchTemplate;
  // The picture is loaded first, so a template that fails still replaces it.
  if (!LoadInto(picture, image) || !LoadInto(templ, templateBmp)) return {};
  const auto match = FindFirstTemplate(picture.rows(), templ.rows());
  if (!match) return {};
  return ToMatchPoint(CentreOf(*match, templ));
}

int32_t 识图3类::FindAllTemplatesInImage(std::vector<ListPoint>& matches,
                                         std::span<const uint8_t> image,
                                         std::span<const uint8_t> templateBmp) const {
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard permit(library.Permit(PermitId::FindAllTemplatesInImage));
  PixelImage& picture = library.Caches().allTemplatesImage;
  PixelImage& templ = library.Caches().allTemplatesTemplate;
  if (!LoadInto(picture, image) || !LoadInto(templ, templateBmp)) return 0;
  std::vector<Point> found;
  FindAllTemplates(picture.rows(), templ.rows(), found);
  for (const Point& match : found) matches.push_back(CentreOf(match, templ));
  return static_cast<int32_t>(matches.size());
}

int32_t 识图3类::ColourToPixelValue(uint32_t colour) const {
  return NearestPalette256Index(ColourRef(colour));
}

std::vector<uint8_t> 识图3类::ColourToPixelByte(uint32_t colour) const {
  return {NearestPalette256Index(ColourRef(colour))};
}

std::vector<uint8_t> 识图3类::ImageToPixelBytes(std::span<const uint8_t> image) const {
  // A picture's pixels as an 8-bit image stores them, on memory of the
  // call's own, so any number of threads may convert at once.
  PixelImage picture;
  if (!FillPixelImageFromBmp(image, picture)) return {};
  return std::move(picture.pixels);
}

int32_t 识图3类::FindByteNear(std::span<const uint8_t> bytes, int32_t value, int32_t tolerance,
                              int32_t start) const {
  return ToPosition(yunfan::FindByteNear(bytes, value, tolerance, start));
}

int32_t 识图3类::FindBytesNear(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                               int32_t start, int32_t wildcard, int32_t tolerance) const {
  return ToPosition(yunfan::FindBytesNear(haystack, needle, start, wildcard, tolerance));
}

bool 识图3类::BytesMatch(std::span<const uint8_t> first, std::span<const uint8_t> second,
                         int32_t wildcard, int32_t tolerance) const {
  return yunfan::BytesMatch(first, second, wildcard, tolerance);
}

}  // namespace yunfan

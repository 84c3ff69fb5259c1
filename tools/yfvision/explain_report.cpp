/*
 * Builds the explanations for the template and colour pattern searches, telling where the best
 * place lies and what disagrees there. Each of the three public functions gathers its findings in
 * a Report, which feeds the readable text and the JSON object together, and closes through a local
 * finish. The template functions settle on a place first, then list the pixels that differ, and on
 * request paint those same pixels into a three-panel picture. One compares palette values, the
 * other colour channels, and the helpers are paired accordingly.
 */
#include "tools/yfvision/explain_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "bitmap/bitmap_object.h"
#include "bitmap/bmp_decoder.h"
#include "bitmap/nearest_colour.h"
#include "bitmap/palette.h"
#include "core/colour.h"
#include "tools/yfvision/nearest_near_place.h"
#include "vision/colour_pattern.h"
#include "vision/colour_pattern_explain.h"
#include "vision/colour_pattern_search.h"
#include "vision/pixel_image.h"
#include "vision/pixel_image_fill.h"
#include "vision/template_explain.h"

namespace yunfan::yfvision {
namespace {

// Differing pixels listed one a line; beyond this many only their number.
constexpr std::size_t kMostPixelsListed = 40;

// Fewer palette entries than this, for four times as many colours or more,
// is worth a warning: shades the eye tells apart are one value here.
constexpr std::size_t kFewEntries = 16;

// The colour (0xBBGGRR) a palette entry stands for.
uint32_t ColourOfValue(uint8_t value) {
  // Palette entries are four bytes wide and the first byte goes highest, so value 3 reads bytes
  // 12, 13 and 14, and the fourth byte is skipped.
  const auto& table = Palette256();
  const std::size_t at = std::size_t{value} * 4;
  return uint32_t{table[at]} << 16 | uint32_t{table[at + 1]} << 8 | table[at + 2];
}

// Pads to six digits: 255 gives 0x0000FF. Even a full 32-bit value needs only 10 characters and
// the terminator, so 16 bytes suffice.
std::string Hex(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", colour);
  return text;
}

std::string ValueAndColour(uint8_t value) {
  return std::to_string(value) + " (" + Hex(ColourOfValue(value)) + ")";
}

JsonObject ValueAndColourJson(uint8_t value) {
  return JsonObject().Number("value", value).Text("colour", Hex(ColourOfValue(value)));
}

JsonObject SizeJson(int32_t width, int32_t height) {
  return JsonObject().Number("width", width).Number("height", height);
}

// An explanation told in words and as an object at once: its facts go to
// both, each its own way; a conclusion is a line of the text and one of the
// object's notes.
struct Report {
  std::ostringstream text;
  JsonObject json;
  std::vector<std::string> notes;

  void Note(const std::string& line) {
    text << line << '\n';
    notes.push_back(line);
  }
  // The object with the notes last.
  JsonObject Json() const {
    // Works on a copy, so json itself never receives the notes and a second call would not add
    // them twice. Without notes the object has no such key.
    JsonObject whole = json;
    if (!notes.empty()) whole.Texts("notes", notes);
    return whole;
  }
};

// A pixel's colour as 0xBBGGRR.
uint32_t ColourOf(const BgraImage& image, int32_t x, int32_t y) {
  // Pixels are four bytes apart and the first byte ends up highest: bytes 0x10, 0x20, 0x30 give
  // 0x102030. The fourth byte is not used.
  const uint8_t* p = image.row(y) + std::ptrdiff_t{x} * 4;
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// A decoded picture with its 8-bit reduction.
struct Picture {
  BgraImage colours;
  PixelImage values;

  // Either both members are filled or nothing is returned. The reduction has to run before the
  // decoded image is moved out, since it reads from that image.
  static std::optional<Picture> Of(std::span<const uint8_t> bmp) {
    Picture picture;
    std::optional<BgraImage> decoded = DecodeBmp(bmp);
    if (!decoded || !FillPixelImage(decoded->view(), picture.values)) return std::nullopt;
    picture.colours = std::move(*decoded);
    return picture;
  }

  uint32_t ColourAt(int32_t x, int32_t y) const { return ColourOf(colours, x, y); }
};

// Warns when the palette hides distinctions, and both limits must hold: 40 colours on 10 entries
// are noted, since 10 is below 16 and 10 * 4 <= 40, while 39 colours on 10 entries are not. A
// template of one colour is never noted, as 4 exceeds 1.
void TellCollapsedColours(const Picture& templ, Report& report) {
  std::set<uint32_t> colours;
  std::set<uint8_t> values;
  for (int32_t y = 0; y < templ.colours.height; ++y)
    for (int32_t x = 0; x < templ.colours.width; ++x) {
      const uint32_t colour = templ.ColourAt(x, y);
      colours.insert(colour);
      values.insert(NearestPalette256Index(ColourRef(colour)));
    }
  if (values.size() < kFewEntries && values.size() * 4 <= colours.size())
    report.Note("note: the template's " + std::to_string(colours.size()) +
                " colours fall on only " + std::to_string(values.size()) +
                " palette entries; shades that differ on screen are the same value here");
}

// Lists at most the first 40 pixels in both forms, but tells the remainder only in the text: 45
// pixels give 40 lines and then "5 more". The full count reaches the object through the caller.
void TellDifferingPixels(const std::vector<DifferingPixel>& pixels, Report& report) {
  const std::size_t listed = std::min(pixels.size(), kMostPixelsListed);
  std::vector<JsonObject> objects;
  for (std::size_t i = 0; i < listed; ++i) {
    const DifferingPixel& p = pixels[i];
    report.text << "  " << p.x << ' ' << p.y << ": image " << ValueAndColour(p.imageValue)
                << " vs template " << ValueAndColour(p.templateValue) << '\n';
    objects.push_back(JsonObject()
                          .Number("x", p.x)
                          .Number("y", p.y)
                          .Object("image", ValueAndColourJson(p.imageValue))
                          .Object("template", ValueAndColourJson(p.templateValue)));
  }
  if (pixels.size() > listed) report.text << "  ... and " << pixels.size() - listed << " more\n";
  // The first of them, as many as the text lists.
  report.json.Objects("pixels", objects);
}

// One pixel of the (scaled) template unlike the image's under it.
struct UnlikePixel {
  int32_t x = 0, y = 0;  // in the template as scaled
  uint32_t imageColour = 0, templateColour = 0;
  int32_t off = 0;  // the most any of red, green and blue is off
};

// The stretched template as it shows at the match: of its phases, the one
// with the fewest unlike pixels there, as the search counts it.
BgraImage NearestPhaseAt(const BgraView& image, const BgraView& templ, const NearMatch& match,
                         int32_t tolerance) {
  std::vector<BgraImage> phases = StretchedPictures(templ, match.scalePercent);
  std::size_t nearest = 0;
  // The -1 marks that no phase has been counted yet. A negative count from UnlikePixelsAt is
  // passed over, so it can never be taken for the fewest. Counts of -1, 7, 5, 5 choose the third
  // phase, because a tie keeps the earlier one.
  int64_t fewest = -1;
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const int64_t unlike = UnlikePixelsAt(image, phases[i].view(), match.place, tolerance);
    if (unlike >= 0 && (fewest < 0 || unlike < fewest)) {
      fewest = unlike;
      nearest = i;
    }
  }
  return phases.empty() ? BgraImage{} : std::move(phases[nearest]);
}

// Compares the template with the image region under it, row by row, so the result is ordered by y
// and then x. The caller must give a place where the whole template lies inside the image, as the
// bounds are not checked here.
std::vector<UnlikePixel> UnlikePixelsOf(const BgraImage& image, const BgraImage& templ, Point place,
                                        int32_t tolerance) {
  std::vector<UnlikePixel> unlike;
  for (int32_t y = 0; y < templ.height; ++y)
    for (int32_t x = 0; x < templ.width; ++x) {
      const uint8_t* a = image.row(place.y + y) + std::ptrdiff_t{place.x + x} * 4;
      const uint8_t* b = templ.row(y) + std::ptrdiff_t{x} * 4;
      // The largest difference among the first three bytes decides, and the fourth is ignored:
      // differences of 3, 9 and 4 make off 9, which is unlike under a tolerance of 8 but not under
      // 9.
      int32_t off = 0;
      for (int channel = 0; channel < 3; ++channel)
        off = std::max(off, std::abs(int32_t{a[channel]} - int32_t{b[channel]}));
      if (off > tolerance)
        unlike.push_back(
            {x, y, ColourOf(image, place.x + x, place.y + y), ColourOf(templ, x, y), off});
    }
  return unlike;
}

// The counterpart of TellDifferingPixels for true colours, with the same cut at 40 entries. The
// off value shows what tolerance would have accepted the pixel.
void TellUnlikePixels(const std::vector<UnlikePixel>& pixels, Report& report) {
  const std::size_t listed = std::min(pixels.size(), kMostPixelsListed);
  std::vector<JsonObject> objects;
  for (std::size_t i = 0; i < listed; ++i) {
    const UnlikePixel& p = pixels[i];
    report.text << "  " << p.x << ' ' << p.y << ": image " << Hex(p.imageColour) << " vs template "
                << Hex(p.templateColour) << ", off by " << p.off << '\n';
    objects.push_back(JsonObject()
                          .Number("x", p.x)
                          .Number("y", p.y)
                          .Text("image", Hex(p.imageColour))
                          .Text("template", Hex(p.templateColour))
                          .Number("off", p.off));
  }
  if (pixels.size() > listed) report.text << "  ... and " << pixels.size() - listed << " more\n";
  report.json.Objects("pixels", objects);
}

// "5", "2.5": a share as it was given.
std::string ShareText(double percent) {
  // Stream formatting drops trailing zeros, which std::to_string would not: 5.0 becomes 5 here,
  // not 5.000000.
  std::ostringstream text;
  text << percent;
  return text.str();
}

void TellNearOptions(const NearOptions& options, Report& report) {
  report.text << "near search: each channel within " << options.tolerance << ", at most "
              << ShareText(options.sharePercent) << " % of the pixels unlike, at "
              << (options.scalePercents.size() > 1 ? "scales" : "scale");
  for (std::size_t i = 0; i < options.scalePercents.size(); ++i)
    report.text << (i == 0 ? " " : ", ") << options.scalePercents[i] << " %";
  report.text << '\n';
}

using MarkedPixels = std::set<std::pair<int32_t, int32_t>>;

// Three panels, each enlarged `scale` times and 4 grey pixels apart: the
// image's region, the template, and the template dimmed with the marked
// (differing) pixels in magenta.
std::vector<uint8_t> DifferencePicture(const BgraImage& image, const BgraImage& templ, Point place,
                                       const MarkedPixels& marked) {
  const int32_t w = templ.width, h = templ.height;
  // Small templates are enlarged towards 240 pixels on the longer side, within 1 to 8 times: 100 x
  // 60 gets 2, 20 x 20 would get 12 and is held at 8, and 500 x 10 gives 0 and is raised to 1.
  const int32_t scale = std::clamp(240 / std::max(w, h), 1, 8);
  constexpr int32_t kGap = 4;
  constexpr uint32_t kGrey = 0x808080, kMagenta = 0xFF00FF;

  新位图操作类 out;
  const int32_t panel = w * scale;
  if (!out.CreateBlank(3 * panel + 2 * kGap, h * scale, 24)) return {};
  // Grey is laid over the whole bitmap first; the panels then cover all of it but the two gaps.
  for (int32_t y = 0; y < h * scale; ++y)
    for (int32_t x = 0; x < 3 * panel + 2 * kGap; ++x) out.WritePixel(x, y, kGrey);
  const auto dim = [](uint32_t c) {
    // Moves a channel halfway to mid-grey, so 0x00 becomes 0x40 and 0xFF becomes 0xBF, which lets
    // the magenta marks stand out.
    const auto half = [](uint32_t channel) { return (channel + 0x80) / 2; };
    return half(c >> 16 & 0xFF) << 16 | half(c >> 8 & 0xFF) << 8 | half(c & 0xFF);
  };
  for (int32_t ty = 0; ty < h; ++ty)
    for (int32_t tx = 0; tx < w; ++tx) {
      const uint32_t colours[3] = {
          ColourOf(image, place.x + tx, place.y + ty), ColourOf(templ, tx, ty),
          marked.count({tx, ty}) != 0 ? kMagenta : dim(ColourOf(templ, tx, ty))};
      // Panel k begins at k * (panel + 4) and each template pixel fills a block of scale by scale:
      // with w = 10 and scale 8 a panel is 80 wide, so column 2 of the second panel starts at 84 +
      // 16 = 100.
      for (int32_t k = 0; k < 3; ++k)
        for (int32_t sy = 0; sy < scale; ++sy)
          for (int32_t sx = 0; sx < scale; ++sx)
            out.WritePixel(k * (panel + kGap) + tx * scale + sx, ty * scale + sy, colours[k]);
    }
  return out.ToBmpFileBytes();
}

}  // namespace

// Works on palette values, not on colours. Each exit goes through finish, so even a comparison
// that stops early returns its notes as text and JSON, with found false and the picture empty.
TemplateExplanation ExplainTemplate(std::span<const uint8_t> imageBmp,
                                    std::span<const uint8_t> templateBmp, bool wantPicture) {
  TemplateExplanation result;
  Report report;
  const auto finish = [&] {
    result.text = report.text.str();
    result.json = JsonObject().Flag("found", result.found).Merge(report.Json());
    return result;
  };
  const std::optional<Picture> image = Picture::Of(imageBmp);
  const std::optional<Picture> templ = Picture::Of(templateBmp);
  if (!image || !templ) {
    report.Note("the pictures could not be read");
    return finish();
  }
  const int32_t w = templ->values.width, h = templ->values.height;
  report.text << "template " << w << " x " << h << " in image " << image->values.width << " x "
              << image->values.height << '\n';
  report.json.Object("template", SizeJson(w, h))
      .Object("image", SizeJson(image->values.width, image->values.height));
  TellCollapsedColours(*templ, report);
  if (w > image->values.width || h > image->values.height) {
    report.Note("the template is larger than the image: it can be found nowhere");
    return finish();
  }
  const std::optional<NearestPlace> nearest =
      FindNearestTemplatePlace(image->values.rows(), templ->values.rows());
  if (!nearest) {
    report.Note("no place to compare");
    return finish();
  }
  const Point place = nearest->topLeft;
  const std::vector<DifferingPixel> differing =
      DifferingPixelsAt(image->values.rows(), templ->values.rows(), place);
  // Nothing is tolerated in this comparison: the template counts as found only when the nearest
  // place has no differing pixel.
  result.found = differing.empty();
  // The vertical centre is counted from the bottom row, so even heights round the other way from
  // even widths: a 4 x 4 template at 0 0 has its centre at 2 1, a 5 x 5 one at 2 2.
  const Point centre{place.x + w / 2, place.y + (h - 1) - h / 2};
  report.text << "nearest place: " << place.x << ' ' << place.y << " (top-left; centre " << centre.x
              << ' ' << centre.y << ")\n";
  report.text << "differing pixels: " << differing.size() << " of " << int64_t{w} * h << '\n';
  report.json
      .Object("nearest",
              JsonObject()
                  .Number("x", place.x)
                  .Number("y", place.y)
                  .Object("centre", JsonObject().Number("x", centre.x).Number("y", centre.y)))
      .Number("differing", static_cast<int64_t>(differing.size()))
      .Number("compared", int64_t{w} * h);
  if (!differing.empty()) report.text << "  (x y in the template: image value vs template value)\n";
  TellDifferingPixels(differing, report);
  if (wantPicture) {
    MarkedPixels marked;
    for (const DifferingPixel& p : differing) marked.insert({p.x, p.y});
    result.picture = DifferencePicture(image->colours, templ->colours, place, marked);
  }
  return finish();
}

// Takes pictures that are already decoded and keeps the verdict apart from the place: found comes
// from the real search, while the place told may come from the fallback.
TemplateExplanation ExplainNearTemplate(const BgraImage& image, const BgraImage& templ,
                                        const NearOptions& options, bool wantPicture) {
  TemplateExplanation result;
  Report report;
  const auto finish = [&] {
    result.text = report.text.str();
    result.json = JsonObject().Flag("found", result.found).Merge(report.Json());
    return result;
  };
  report.text << "template " << templ.width << " x " << templ.height << " in image " << image.width
              << " x " << image.height << '\n';
  report.json.Object("template", SizeJson(templ.width, templ.height))
      .Object("image", SizeJson(image.width, image.height));
  TellNearOptions(options, report);
  std::optional<NearMatch> nearest = FindNearTemplate(image.view(), templ.view(), options);
  result.found = nearest.has_value();
  // Only gives the report something to explain. The verdict must be taken before this line, or a
  // fallback place would count as found.
  if (!nearest) nearest = NearestNearPlace(image.view(), templ.view(), options);
  if (!nearest) {
    report.Note("the template is larger than the image at every scale: it can be found nowhere");
    return finish();
  }
  const Point place = nearest->place;
  // The comparison uses the template in its stretched form, so the sizes, centre and pixel
  // positions below are those of the scaled picture, not of the one passed in.
  const BgraImage scaled = NearestPhaseAt(image.view(), templ.view(), *nearest, options.tolerance);
  const std::vector<UnlikePixel> unlike = UnlikePixelsOf(image, scaled, place, options.tolerance);
  const int64_t compared = int64_t{scaled.width} * scaled.height;
  // Taken from the scaled pixel count, since the share applies to the template as compared.
  const int64_t allowed = MostUnlike(compared, options.sharePercent);
  const Point centre = TemplateCentre(place, scaled.width, scaled.height);
  report.text << "nearest place: " << place.x << ' ' << place.y << " at scale "
              << nearest->scalePercent << " % (top-left; centre " << centre.x << ' ' << centre.y
              << "; the template " << scaled.width << " x " << scaled.height << " there)\n";
  report.text << "unlike pixels: " << unlike.size() << " of " << compared << ", at most " << allowed
              << " may be\n";
  report.json
      .Object("nearest",
              JsonObject()
                  .Number("x", place.x)
                  .Number("y", place.y)
                  .Number("scale", nearest->scalePercent)
                  .Object("size", SizeJson(scaled.width, scaled.height))
                  .Object("centre", JsonObject().Number("x", centre.x).Number("y", centre.y)))
      .Number("unlike", static_cast<int64_t>(unlike.size()))
      .Number("compared", compared)
      .Number("most_unlike", allowed);
  if (!unlike.empty())
    report.text << "  (x y in the template as scaled: image colour vs template colour, the most a "
                   "channel is off)\n";
  TellUnlikePixels(unlike, report);
  if (wantPicture) {
    MarkedPixels marked;
    for (const UnlikePixel& p : unlike) marked.insert({p.x, p.y});
    result.picture = DifferencePicture(image, scaled, place, marked);
  }
  return finish();
}

// Tells where the pattern scores best and what a match needs there. The stages build on each other
// (image, pattern, anchor, further points, best place), and the first one that is missing ends the
// report with a note.
ColourPatternExplanation ExplainColourPattern(std::span<const uint8_t> imageBmp,
                                              std::span<const uint8_t> patternBmp,
                                              std::optional<uint32_t> backgroundColour,
                                              int32_t percent, int32_t tolerance) {
  Report report;
  const auto finish = [&report] {
    return ColourPatternExplanation{report.text.str(), report.Json()};
  };
  PixelImage image;
  if (!FillPixelImageFromBmp(imageBmp, image)) {
    report.Note("the image could not be read");
    return finish();
  }
  std::optional<uint8_t> background;
  // Reduced to a palette value because the pattern is built and compared by value, not by colour.
  if (backgroundColour) background = NearestPalette256Index(ColourRef(*backgroundColour));
  const ColourPattern pattern = BuildColourPatternFromBmp(patternBmp, background);
  if (background) {
    report.text << "background: value " << ValueAndColour(*background) << '\n';
    report.json.Object("background", ValueAndColourJson(*background));
  }
  if (!pattern.anchor) {
    report.Note("the pattern has no pixel that is not background (or is larger than " +
                std::to_string(kMaxColourPatternSide) + " a side)");
    return finish();
  }
  const std::size_t n = pattern.points.size();
  report.text << "pattern: anchor at " << pattern.anchor->x << ' ' << pattern.anchor->y
              << " in the picture, value " << ValueAndColour(pattern.anchorValue) << "; " << n
              << " more points\n";
  report.json
      .Object("anchor", JsonObject()
                            .Number("x", pattern.anchor->x)
                            .Number("y", pattern.anchor->y)
                            .Merge(ValueAndColourJson(pattern.anchorValue)))
      .Number("points", static_cast<int64_t>(n));
  // The points are counted without the anchor, so zero of them means that the anchor is the whole
  // pattern.
  if (n == 0) {
    report.Note("a pattern of one pixel matches nowhere");
    return finish();
  }
  const int64_t required = NeededPointCount(n, percent);
  const std::optional<PatternPlaceScore> best =
      BestColourPatternPlace(image.rows(), pattern.points, pattern.anchorValue, tolerance);
  if (!best) {
    report.Note("the pattern fits nowhere in the image");
    return finish();
  }
  report.text << "best place: " << best->anchor.x << ' ' << best->anchor.y << ": " << best->agreeing
              << " of " << n << " points match, " << required << " required\n";
  // The best place can be one whose anchor pixel is itself out of tolerance. This line tells that
  // case apart, since a high count of agreeing points does not help where a search would not
  // start.
  report.text << "  anchor pixel there: " << ValueAndColour(best->anchorPixel)
              << (best->anchorAgrees ? ", within" : ", not within") << " tolerance " << tolerance
              << " of " << int32_t{pattern.anchorValue}
              << (best->anchorAgrees ? "" : ": a search never tries this place") << '\n';
  report.json.Object("best", JsonObject()
                                 .Number("x", best->anchor.x)
                                 .Number("y", best->anchor.y)
                                 .Number("matching", best->agreeing)
                                 .Number("required", required)
                                 .Object("anchor_pixel", ValueAndColourJson(best->anchorPixel))
                                 .Flag("anchor_within", best->anchorAgrees));
  return finish();
}

}  // namespace yunfan::yfvision

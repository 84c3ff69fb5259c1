// Text in one bit a pixel from FreeType, the font chosen by fontconfig.
#include "platform/x11/freetype_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "core/failure.h"
#include "core/notices.h"
#include "core/utf8.h"

namespace yunfan::platform::x11 {
namespace {

// GDI's size for a height of 0 is its own choice; ours is the main window's
// line height.
constexpr int32_t kDefaultCellHeight = 12;
// The slant given to a face that has no italic of its own: about 12 degrees,
// in 16.16.
constexpr FT_Fixed kItalicShear = 0x3852;
constexpr int kBoldWeight = 600;

// The Song faces of the Chinese code page, which a machine without them draws
// in the Ming face the Wine prefix also substitutes for them.
constexpr std::array<std::string_view, 4> kSongFaces = {"宋体", "SimSun", "新宋体", "NSimSun"};
constexpr const char* kSongSubstitute = "AR PL UMing CN";

struct FtLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;

// The first family name of a matched font.
std::string FamilyName(FcPattern* font) {
  FcChar8* name = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch || name == nullptr) return {};
  return reinterpret_cast<const char*>(name);
}

// Whether a matched font goes by the asked face, under any of its family
// names; a Song face asked for is also had in its substitute.
bool HasFamilyName(FcPattern* font, const std::string& face) {
  const bool song = std::find(kSongFaces.begin(), kSongFaces.end(), face) != kSongFaces.end();
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(face.c_str())) == 0) return true;
    if (song && FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(kSongSubstitute)) == 0)
      return true;
  }
  return false;
}

void RecordFtFailure(std::string_view call, FT_Error error) {
  const char* text = FT_Error_String(error);
  RecordFailure(call, std::string(text != nullptr ? text : "FreeType error") + " (" +
                          std::to_string(error) + ")");
}

// The font file fontconfig chose for a request, and what FreeType must add
// to it because the file lacks it.
struct MatchedFont {
  std::string file;
  int index = 0;
  bool emboldened = false;
  bool slanted = false;
};

// Where the text's pixels go: the grid, cut to its size, or nowhere when
// only measuring.
class PixelSink {
 public:
  explicit PixelSink(TextGrid* grid) : grid_(grid) {}
  void Light(int64_t x, int64_t y) {
    if (grid_ == nullptr || x < 0 || y < 0 || x >= grid_->width || y >= grid_->height) return;
    grid_->lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(grid_->width) +
               static_cast<std::size_t>(x)] = 1;
  }
  void FillRows(int64_t left, int64_t right, int64_t top, int64_t rows) {
    for (int64_t y = top; y < top + rows; ++y)
      for (int64_t x = left; x < right; ++x) Light(x, y);
  }

 private:
  TextGrid* grid_;
};

std::u32string CodePoints(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  std::u32string points;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      points.push_back(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

int32_t RoundPixels(FT_Pos value26_6) { return static_cast<int32_t>((value26_6 + 32) >> 6); }

// The face's scaled metrics at the requested size, in whole pixels.
struct LineMetrics {
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t underlineCentre = 0;  // above the baseline; negative below
  int32_t underlineThickness = 1;
  int32_t strikeTop = 0;  // above the baseline
  int32_t strikeThickness = 1;
};

LineMetrics MetricsOf(FT_Face face) {
  const FT_Size_Metrics& size = face->size->metrics;
  LineMetrics metrics;
  metrics.ascent = static_cast<int32_t>((size.ascender + 63) >> 6);
  metrics.descent = static_cast<int32_t>((-size.descender + 63) >> 6);
  metrics.underlineCentre = -std::max(1, metrics.descent / 2);
  metrics.strikeTop = std::max(1, metrics.ascent / 4);
  if (FT_IS_SCALABLE(face)) {
    // Rounded each, as GDI does, so that a cell asked for h pixels is h
    // pixels (FreeType rounds both up).
    metrics.ascent = RoundPixels(FT_MulFix(face->ascender, size.y_scale));
    metrics.descent = RoundPixels(FT_MulFix(-face->descender, size.y_scale));
    // GDI takes the font's own underline position (FreeType moves it down by
    // half the thickness), so the line stays in a cell of small sizes.
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const FT_Short position = post != nullptr ? post->underlinePosition : face->underline_position;
    metrics.underlineCentre = RoundPixels(FT_MulFix(position, size.y_scale));
    metrics.underlineThickness =
        std::max(1, RoundPixels(FT_MulFix(face->underline_thickness, size.y_scale)));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
      metrics.strikeTop = RoundPixels(FT_MulFix(os2->yStrikeoutPosition, size.y_scale));
      metrics.strikeThickness =
          std::max(1, RoundPixels(FT_MulFix(os2->yStrikeoutSize, size.y_scale)));
    } else {
      metrics.strikeThickness = metrics.underlineThickness;
    }
  }
  return metrics;
}

// Lights a rendered glyph bitmap with its top-left corner at (left, top);
// an emboldened glyph is drawn twice, one pixel apart, as GDI does.
void PaintBitmap(const FT_Bitmap& bitmap, int64_t left, int64_t top, bool emboldened,
                 PixelSink& sink) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      bool lit = false;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        lit = (line[column / 8] & (0x80 >> (column % 8))) != 0;
      else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        lit = line[column] >= (bitmap.num_grays + 1) / 2;
      if (!lit) continue;
      sink.Light(left + column, top + row);
      if (emboldened) sink.Light(left + column + 1, top + row);
    }
  }
}

// The one FreeType library, fontconfig configuration and open faces of the
// process. FreeType faces are not safe to use from two threads at once, so
// a whole rendering holds the lock.
class FontEngine {
 public:
  std::optional<TextExtent> Rasterise(std::string_view utf8, const FontSpec& font, TextGrid* grid) {
    std::lock_guard lock(mutex_);
    if (!Started()) return std::nullopt;
    const MatchedFont* matched = Match(font);
    if (matched == nullptr) return std::nullopt;
    FT_Face face = Open(*matched);
    if (face == nullptr || !SetHeight(face, font.height)) return std::nullopt;
    return Draw(face, *matched, utf8, font, grid);
  }

  // Whether fontconfig lists a font of this family; the Song faces count
  // when their substitute is there.
  bool HasFamily(const std::string& family) {
    std::lock_guard lock(mutex_);
    if (!Started()) return false;
    const bool song = std::find(kSongFaces.begin(), kSongFaces.end(), family) != kSongFaces.end();
    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(song ? kSongSubstitute : family.c_str()));
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> properties(
        FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(config_.get(), pattern.get(), properties.get()), FcFontSetDestroy);
    return fonts && fonts->nfont > 0;
  }

 private:
  bool Started() {
    if (library_ && config_) return true;
    FT_Library library = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&library)) {
      RecordFtFailure("FT_Init_FreeType", error);
      return false;
    }
    library_.reset(library);
    config_.reset(FcInitLoadConfigAndFonts());
    if (!config_) RecordFailure("FcInitLoadConfigAndFonts", "no fontconfig configuration");
    return config_ != nullptr;
  }

  const MatchedFont* Match(const FontSpec& font) {
    const bool bold = font.weight >= kBoldWeight;
    const auto key = std::make_tuple(font.face, bold, font.italic);
    if (const auto known = matches_.find(key); known != matches_.end()) return &known->second;

    FcPatternPtr pattern(FcPatternCreate());
    const auto addFamily = [&](const std::string& family) {
      FcPatternAddString(pattern.get(), FC_FAMILY,
                         reinterpret_cast<const FcChar8*>(family.c_str()));
    };
    if (!font.face.empty()) addFamily(font.face);
    if (std::find(kSongFaces.begin(), kSongFaces.end(), font.face) != kSongFaces.end())
      addFamily(kSongSubstitute);
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr best(FcFontMatch(config_.get(), pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!best || FcPatternGetString(best.get(), FC_FILE, 0, &file) != FcResultMatch) {
      RecordFailure("FcFontMatch", "no font for \"" + font.face + "\"");
      return nullptr;
    }
    if (!font.face.empty() && !HasFamilyName(best.get(), font.face))
      Notice("font \"" + font.face + "\" is not installed; text is drawn in \"" +
             FamilyName(best.get()) + "\"");
    MatchedFont matched;
    matched.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(best.get(), FC_INDEX, 0, &matched.index);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(best.get(), FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(best.get(), FC_SLANT, 0, &slant);
    // Fontconfig's own rules may already have named the synthetic style
    // (embolden, a slanting matrix) and changed the weight and slant to match.
    FcBool embolden = FcFalse;
    FcPatternGetBool(best.get(), FC_EMBOLDEN, 0, &embolden);
    FcMatrix* matrix = nullptr;
    const bool sheared = FcPatternGetMatrix(best.get(), FC_MATRIX, 0, &matrix) == FcResultMatch &&
                         matrix != nullptr && matrix->xy != 0;
    matched.emboldened = bold && (embolden != FcFalse || weight < FC_WEIGHT_DEMIBOLD);
    matched.slanted = font.italic && (sheared || slant == FC_SLANT_ROMAN);
    return &matches_.emplace(key, std::move(matched)).first->second;
  }

  FT_Face Open(const MatchedFont& matched) {
    const auto key = std::make_pair(matched.file, matched.index);
    if (const auto open = faces_.find(key); open != faces_.end()) return open->second.get();
    FT_Face face = nullptr;
    if (const FT_Error error =
            FT_New_Face(library_.get(), matched.file.c_str(), matched.index, &face)) {
      RecordFtFailure("FT_New_Face", error);
      return nullptr;
    }
    return faces_.emplace(key, FtFacePtr(face)).first->second.get();
  }

  static bool SetHeight(FT_Face face, int32_t height) {
    const int64_t pixels = height == 0 ? kDefaultCellHeight : std::abs(int64_t{height});
    if (!FT_IS_SCALABLE(face)) return SelectNearestStrike(face, pixels);
    FT_Size_RequestRec request{};
    // A positive height is the cell (ascent + descent), a negative one the
    // em, as a LOGFONT's height.
    request.type = height >= 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = static_cast<FT_Long>(std::min<int64_t>(pixels, 0x7FFF) * 64);
    if (const FT_Error error = FT_Request_Size(face, &request)) {
      RecordFtFailure("FT_Request_Size", error);
      return false;
    }
    return true;
  }

  static bool SelectNearestStrike(FT_Face face, int64_t pixels) {
    if (face->num_fixed_sizes <= 0) {
      RecordFailure("FT_Select_Size", "the font has neither outlines nor bitmaps");
      return false;
    }
    int nearest = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
      if (std::abs(face->available_sizes[i].height - pixels) <
          std::abs(face->available_sizes[nearest].height - pixels))
        nearest = i;
    if (const FT_Error error = FT_Select_Size(face, nearest)) {
      RecordFtFailure("FT_Select_Size", error);
      return false;
    }
    return true;
  }

  static TextExtent Draw(FT_Face face, const MatchedFont& matched, std::string_view utf8,
                         const FontSpec& font, TextGrid* grid) {
    const LineMetrics metrics = MetricsOf(face);
    const int64_t baseline = metrics.ascent;
    PixelSink sink(grid);
    int64_t pen = 0;
    // A slanted glyph needs its outline; the embedded bitmaps are upright.
    const FT_Int32 flags = FT_LOAD_TARGET_MONO | (matched.slanted ? FT_LOAD_NO_BITMAP : 0);
    for (const char32_t point : CodePoints(utf8)) {
      if (FT_Load_Glyph(face, FT_Get_Char_Index(face, point), flags) != 0) continue;
      FT_GlyphSlot slot = face->glyph;
      if (matched.slanted && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
      if (slot->format == FT_GLYPH_FORMAT_BITMAP ||
          FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
        PaintBitmap(slot->bitmap, pen + slot->bitmap_left, baseline - slot->bitmap_top,
                    matched.emboldened, sink);
      }
      pen += RoundPixels(slot->advance.x) + (matched.emboldened ? 1 : 0);
    }
    if (font.underline)
      sink.FillRows(0, pen, baseline - metrics.underlineCentre - metrics.underlineThickness / 2,
                    metrics.underlineThickness);
    if (font.strikeOut)
      sink.FillRows(0, pen, baseline - metrics.strikeTop, metrics.strikeThickness);
    return {static_cast<int32_t>(std::min<int64_t>(pen, INT32_MAX)),
            metrics.ascent + metrics.descent};
  }

  std::mutex mutex_;
  // Declared first, so that it goes last: the faces belong to it.
  FtLibraryPtr library_;
  FcConfigPtr config_;
  std::map<std::pair<std::string, int>, FtFacePtr> faces_;
  std::map<std::tuple<std::string, bool, bool>, MatchedFont> matches_;
};

FontEngine& Engine() {
  static FontEngine engine;
  return engine;
}

}  // namespace

std::optional<TextExtent> RasteriseText(std::string_view utf8, const FontSpec& font,
                                        TextGrid* grid) {
  return Engine().Rasterise(utf8, font, grid);
}

bool HasFontFamily(const std::string& family) { return Engine().HasFamily(family); }

}  // namespace yunfan::platform::x11

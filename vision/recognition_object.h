#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bgra_image.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "vision/colour_pattern.h"
#include "vision/match_point.h"
#include "vision/text_pattern.h"
#include "vision/text_style.h"

namespace yunfan {

enum class PermitId : std::size_t;

// A point of a list that a search extends.
using ListPoint = Point;

// The image-recognition object. It holds one text style, which only the text
// operations read (each on one consistent snapshot) and which any thread may
// replace; the other searches keep their lasting state in the image library,
// each behind a permit of its own, so one object serves every thread. The
// text operations hold no permit apart from the character readers'; their
// rendered patterns are shared through a small cache. Positions are
// client coordinates of the searched window (screen coordinates without one)
// or picture coordinates, x from the left and y from the top.
//
// Pictures (templates, images) are passed as the bytes of a whole BMP file.
// An omitted parameter counts as 0 (so an omitted wildcard of FindBytesNear
// makes byte 0 the wildcard; -1 asks for none); only the colour of the colour
// searches, and the pattern picture and background colour of the colour
// pattern searches, tell an omitted value from a supplied one.
class 识图3类 {
 public:
  识图3类();
  ~识图3类() = default;  // Destroy
  // Copy: the copy starts with a snapshot of the style and goes its own way.
  识图3类(const 识图3类& other);
  识图3类& operator=(const 识图3类& other);

  std::vector<uint8_t> CapturePixelBytes(WindowHandle window = {}, int32_t left = 0,
                                         int32_t top = 0, int32_t width = 0, int32_t height = 0,
                                         bool fromWindow = false) const;

  // The text style. Any thread may set or read it at any time: every
  // operation works on the one consistent style current when it starts.
  void SetTextStyle(std::string_view text, uint32_t colour, int32_t fontSize = 0, bool bold = false,
                    bool italic = false, bool underline = false, bool strikeOut = false,
                    std::string_view fontName = {});
  void SetTextStyleFromFont(std::string_view text, uint32_t colour,
                            const FontDescription& font = {});
  TextStyle Style() const;

  // Draws the style's text on what `window` shows (the screen without one),
  // the cell's top-left corner at client point (x, y); see
  // platform::DrawTextOnWindow.
  void DrawTextOnWindow(WindowHandle window = {}, int32_t x = 0, int32_t y = 0,
                        bool refresh = false) const;

  // Readers of characters drawn in a known colour and font: each character
  // tried is rendered in the font, looked for with every pixel exact, and
  // claims the column of each anchor where it is found (a character tried
  // later wins a column); the reading is the claimed columns from the left.
  // The style becomes the reader's colour and font, its text the last
  // character tried. ReadNumber is -1 when no digit is read.
  int32_t ReadNumber(std::span<const uint8_t> image, uint32_t colour = 0,
                     const FontDescription& font = {});
  // The digits and "/".
  std::string ReadDigitText(std::span<const uint8_t> image, uint32_t colour = 0,
                            const FontDescription& font = {});
  // The given texts, each looked for as one pattern, in list order.
  std::string ReadCharacters(std::span<const std::string> characters,
                             std::span<const uint8_t> image, uint32_t colour = 0,
                             const FontDescription& font = {});

  uint32_t GetPixelColour(WindowHandle window, int32_t x, int32_t y, bool fromWindow = false) const;
  MatchPoint FindColourInWindow(std::optional<uint32_t> colour, WindowHandle window = {},
                                int32_t left = 0, int32_t top = 0, int32_t width = 0,
                                int32_t height = 0, int32_t tolerance = 0,
                                bool fromWindow = false) const;
  MatchPoint FindTemplateInWindow(std::span<const uint8_t> templateBmp, WindowHandle window = {},
                                  int32_t left = 0, int32_t top = 0, int32_t width = 0,
                                  int32_t height = 0, bool fromWindow = false) const;

  // Colour patterns (see vision/colour_pattern.h): the anchor of the first
  // place, lowest then leftmost, in the image of a region taken as
  // FindTemplateInWindow takes it, in client coordinates. An omitted
  // pattern picture searches for the pattern this operation built last; a
  // supplied one is always built anew. An omitted background colour means
  // none, a supplied 0 means black. Note that `percent` comes before
  // `tolerance` here, unlike the text searches.
  MatchPoint FindColourPatternInWindow(std::optional<std::span<const uint8_t>> patternImage,
                                       WindowHandle window = {}, int32_t left = 0, int32_t top = 0,
                                       int32_t width = 0, int32_t height = 0,
                                       std::optional<uint32_t> backgroundColour = std::nullopt,
                                       int32_t percent = 0, int32_t tolerance = 0,
                                       bool fromWindow = false) const;

  // The style's text searched for in the image of a region, as
  // FindTemplateInWindow takes it; the anchor in client coordinates.
  MatchPoint FindTextInWindow(WindowHandle window = {}, int32_t left = 0, int32_t top = 0,
                              int32_t width = 0, int32_t height = 0, int32_t tolerance = 0,
                              int32_t percent = 0, bool fromWindow = false) const;
  MatchPoint FindColourInImage(std::span<const uint8_t> image, std::optional<uint32_t> colour,
                               int32_t tolerance = 0) const;
  // A colour pattern in a picture, in the picture's coordinates: the first
  // place, and every place. An empty `image` searches the picture this
  // operation loaded last; the pattern picture and background as for
  // FindColourPatternInWindow. Each operation keeps its own picture and
  // pattern.
  MatchPoint FindColourPatternInImage(std::span<const uint8_t> image,
                                      std::optional<std::span<const uint8_t>> patternImage,
                                      std::optional<uint32_t> backgroundColour = std::nullopt,
                                      int32_t percent = 0, int32_t tolerance = 0) const;
  int32_t FindAllColourPatternsInImage(std::vector<ListPoint>& matches,
                                       std::span<const uint8_t> image,
                                       std::optional<std::span<const uint8_t>> patternImage,
                                       std::optional<uint32_t> backgroundColour = std::nullopt,
                                       int32_t percent = 0, int32_t tolerance = 0) const;
  MatchPoint FindTemplateInImage(std::span<const uint8_t> image,
                                 std::span<const uint8_t> templateBmp) const;
  int32_t FindAllTemplatesInImage(std::vector<ListPoint>& matches, std::span<const uint8_t> image,
                                  std::span<const uint8_t> templateBmp) const;
  // The style's text in a picture: the first (lowest, then leftmost) anchor,
  // and every anchor.
  MatchPoint FindTextInImage(std::span<const uint8_t> image, int32_t tolerance = 0,
                             int32_t percent = 0) const;
  int32_t FindAllTextInImage(std::vector<ListPoint>& matches, std::span<const uint8_t> image,
                             int32_t tolerance = 0, int32_t percent = 0,
                             int32_t backgroundPercent = 0) const;
  int32_t ColourToPixelValue(uint32_t colour) const;
  std::vector<uint8_t> ColourToPixelByte(uint32_t colour) const;
  std::vector<uint8_t> ImageToPixelBytes(std::span<const uint8_t> image) const;
  int32_t FindByteNear(std::span<const uint8_t> bytes, int32_t value, int32_t tolerance,
                       int32_t start = 0) const;
  int32_t FindBytesNear(std::span<const uint8_t> haystack, std::span<const uint8_t> needle,
                        int32_t start = 0, int32_t wildcard = 0, int32_t tolerance = 0) const;
  bool BytesMatch(std::span<const uint8_t> first, std::span<const uint8_t> second, int32_t wildcard,
                  int32_t tolerance) const;

  // The style's text rendered in its font at the screen's resolution, as a
  // text pattern (the colour plays no part). Both lists are replaced.
  void BuildTextPattern(std::vector<PatternOffset>& foreground,
                        std::vector<PatternOffset>& background) const;
  // A picture as a colour pattern. A `backgroundColour` other than -1 is
  // replaced by its 8-bit value, and pixels of that value are left out.
  // Returns the anchor's value; -1, with `pattern` empty, when the picture
  // does not decode, is wider or higher than kMaxColourPatternSide, or is
  // background everywhere.
  int32_t BuildColourPattern(std::span<const uint8_t> patternImage, int32_t& backgroundColour,
                             std::vector<PatternPoint>& pattern) const;

  // Text pattern searches in 8-bit pixel bytes (see vision/text_search.h),
  // the anchor looked for in the style's colour.
  MatchPoint SearchTextPattern(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                               std::span<const PatternOffset> foreground,
                               std::span<const PatternOffset> background, int32_t tolerance,
                               int32_t percent) const;
  int32_t SearchAllTextPatterns(std::vector<ListPoint>& matches, std::span<const uint8_t> pixels,
                                int32_t width, int32_t height,
                                std::span<const PatternOffset> foreground,
                                std::span<const PatternOffset> background, int32_t tolerance,
                                int32_t percent, int32_t backgroundPercent) const;
  // Colour pattern searches in 8-bit pixel bytes (see
  // vision/colour_pattern_search.h).
  MatchPoint SearchColourPattern(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                 std::span<const PatternPoint> pattern, int32_t anchorValue,
                                 int32_t tolerance, int32_t percent) const;
  int32_t SearchAllColourPatterns(std::vector<ListPoint>& matches, std::span<const uint8_t> pixels,
                                  int32_t width, int32_t height,
                                  std::span<const PatternPoint> pattern, int32_t anchorValue,
                                  int32_t tolerance, int32_t percent) const;
  int32_t SearchTextPatternExact(std::vector<ListPoint>& matches, std::span<const uint8_t> pixels,
                                 int32_t width, int32_t height,
                                 std::span<const PatternOffset> foreground,
                                 std::span<const PatternOffset> background) const;

  // Not among the operations above: the templates looked for one after the
  // other, each as FindTemplateInWindow would look for it in the window's
  // whole client area, but all in one image of it, so the results describe
  // one moment and the image is taken once. `found(i, place)` gets each
  // result before the next search begins; `see`, when given, the image
  // itself first (32 bits, valid during the call). The operation's lasting
  // state (its permit, the last template) ends as the same calls of
  // FindTemplateInWindow in that order would leave it. False when no image
  // could be taken (every place is then not found).
  using TemplateFound = std::function<void(std::size_t, MatchPoint)>;
  using ImageSeen = std::function<void(const BgraView&)>;
  bool FindTemplatesInWindow(std::span<const std::span<const uint8_t>> templates,
                             WindowHandle window, const TemplateFound& found,
                             const ImageSeen& see = {}, bool fromWindow = false) const;
  // The same, and then `afterwards` with that image (32 bits, valid during
  // the call) once every result has been handed to `found`, under the same
  // permit: a caller looks further in the very image the templates were
  // searched in (near, for those not found). `afterwards` is not called when
  // no image could be taken.
  bool FindTemplatesInWindowThen(std::span<const std::span<const uint8_t>> templates,
                                 WindowHandle window, const TemplateFound& found,
                                 const ImageSeen& see, const ImageSeen& afterwards,
                                 bool fromWindow = false) const;

 private:
  std::shared_ptr<const TextStyle> SharedStyle() const;
  void ReplaceStyle(std::shared_ptr<const TextStyle> style);
  std::string ReadColumnsOf(PermitId permit, std::span<const std::string> characters,
                            std::span<const uint8_t> image, uint32_t colour,
                            const FontDescription& font);

  // The text style, never changed in place: a setter swaps in a new one, so
  // an operation holding the old one renders it unchanged.
  mutable std::mutex styleMutex_;
  std::shared_ptr<const TextStyle> style_;
};

}  // namespace yunfan

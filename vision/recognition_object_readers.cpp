// The recognition object's character readers.
#include <array>
#include <utility>

#include "bitmap/nearest_colour.h"
#include "core/colour.h"
#include "platform/text.h"
#include "vision/character_columns.h"
#include "vision/image_library.h"
#include "vision/pixel_image.h"
#include "vision/pixel_image_fill.h"
#include "vision/recognition_object.h"
#include "vision/text_pattern_cache.h"
#include "vision/text_search.h"

namespace yunfan {
namespace {

const std::array<std::string, 10> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
const std::array<std::string, 11> kDigitsAndSlash = {"0", "1", "2", "3", "4", "5",
                                                     "6", "7", "8", "9", "/"};

}  // namespace

std::string 识图3类::ReadColumnsOf(PermitId permit, std::span<const std::string> characters,
                                   std::span<const uint8_t> image, uint32_t colour,
                                   const FontDescription& font) {
  PixelImage picture;
  if (!FillPixelImageFromBmp(image, picture)) picture.clear();
  std::vector<CharacterHits> tried;
  tried.reserve(characters.size());

  PermitGuard guard(ImageLibrary::Get().Permit(permit));
  // The style is left as the reader's after the call, its text the last
  // character tried; each character renders from its own copy.
  TextStyle style = StyleFromFont("", colour, font);
  ReplaceStyle(std::make_shared<const TextStyle>(style));
  const uint8_t target = NearestPalette256Index(ColourRef(colour));
  const int32_t dpiY = platform::ScreenDpiY();
  for (const std::string& character : characters) {
    style.text = character;
    ReplaceStyle(std::make_shared<const TextStyle>(style));
    const std::shared_ptr<const TextPattern> pattern = SharedTextPatterns().Get(style, dpiY);
    CharacterHits hits{character, {}};
    yunfan::SearchTextPatternExact(picture.rows(), *pattern, target, hits.hits);
    tried.push_back(std::move(hits));
  }
  return ReadColumns(picture.width, tried);
}

int32_t 识图3类::ReadNumber(std::span<const uint8_t> image, uint32_t colour,
                            const FontDescription& font) {
  return NumberFromReading(ReadColumnsOf(PermitId::ReadNumber, kDigits, image, colour, font));
}

std::string 识图3类::ReadDigitText(std::span<const uint8_t> image, uint32_t colour,
                                   const FontDescription& font) {
  return ReadColumnsOf(PermitId::ReadDigitText, kDigitsAndSlash, image, colour, font);
}

std::string 识图3类::ReadCharacters(std::span<const std::string> characters,
                                    std::span<const uint8_t> image, uint32_t colour,
                                    const FontDescription& font) {
  return ReadColumnsOf(PermitId::ReadCharacters, characters, image, colour, font);
}

}  // namespace yunfan

#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "bot/button_templates.h"
#include "core/bgra_image.h"
#include "tools/table-sim/log_lines.h"
#include "tools/table-sim/table_layout.h"
#include "tools/table-sim/table_text.h"

namespace yunfan::table_sim {

// The decoded button pictures, one per Button.
class PictureSet {
 public:
  // Decodes the picture of every button from the named BMP files. Gives
  // std::nullopt and a one-line reason in `error` when a button has no file,
  // a file does not decode, or a picture cannot fit in the frame.
  static std::optional<PictureSet> Decode(std::span<const NamedTemplate> files, std::string& error);

  const BgraImage& picture(Button button) const {
    return pictures_[static_cast<std::size_t>(button)];
  }
  Size size(Button button) const;

  // The same set with each picture replaced by `restyle` of it. A picture
  // whose replacement has another size keeps its old picture, so the set's
  // sizes (which decide that every phase fits) never change.
  PictureSet Restyled(const std::function<BgraImage(const BgraImage&)>& restyle) const;

 private:
  std::array<BgraImage, kButtonCount> pictures_;
};

// The flat felt behind everything unless asked otherwise, as blue, green, red.
inline constexpr std::array<uint8_t, 3> kFeltColour{0x2A, 0x5C, 0x1E};

// Decorations keep at least this much felt between themselves and a picture.
inline constexpr int kDecorationClearance = 6;

// A label and its glyphs as the text renderer gave them.
struct PaintedText {
  TextLabel label;
  TextGrid glyphs;
};

// Whether a label can be drawn with these pictures shown: a name plate's
// labels go with their seat, which pictures push away; the round counter
// needs its own cell clear.
bool TextIsClear(const TextLabel& label, std::span<const PlacedButton> shown);

// Composes the game frame: `felt` (blue, green, red), the seats and card
// backs that stay clear of every shown picture and of kFeltCorner, the lit
// cells of each text's glyphs in its colour from its cell's top-left corner
// (the caller gives only texts that are clear), then each shown picture
// copied byte for byte (blue, green, red; the fourth byte 0).
BgraImage RenderFrame(std::span<const PlacedButton> shown, const PictureSet& pictures,
                      const std::array<uint8_t, 3>& felt, std::span<const PaintedText> texts = {});

}  // namespace yunfan::table_sim

#include "tools/table-sim/button_skin.h"

#include <array>
#include <cstring>

namespace yunfan::table_sim {
namespace {

using Colour = std::array<uint8_t, 3>;  // blue, green, red

// Stops of the alt skin's scale from dark to light, as blue, green, red: a
// navy body and pale lettering where the classic art has a red, purple or
// green body and gold or white lettering.
struct Stop {
  int brightness;
  Colour colour;
};
constexpr std::array<Stop, 4> kAltScale{{
    {0, {0x3A, 0x14, 0x06}},
    {90, {0xB0, 0x50, 0x10}},
    {170, {0xF0, 0xB8, 0x5A}},
    {255, {0xFF, 0xFA, 0xE8}},
}};

int Brightness(const uint8_t* bgr) { return (114 * bgr[0] + 587 * bgr[1] + 299 * bgr[2]) / 1000; }

Colour OnAltScale(int brightness) {
  for (std::size_t i = 1; i < kAltScale.size(); ++i) {
    const Stop& low = kAltScale[i - 1];
    const Stop& high = kAltScale[i];
    if (brightness > high.brightness) continue;
    const int span = high.brightness - low.brightness;
    const int along = brightness - low.brightness;
    Colour colour{};
    for (std::size_t c = 0; c < colour.size(); ++c) {
      colour[c] = static_cast<uint8_t>(
          (low.colour[c] * (span - along) + high.colour[c] * along + span / 2) / span);
    }
    return colour;
  }
  return kAltScale.back().colour;
}

}  // namespace

BgraImage AltButtonPicture(const BgraImage& picture) {
  BgraImage alt = picture;
  if (picture.empty()) return alt;
  // The corner shows what the art was cut out of; it stays, so the button
  // still sits on the same patch.
  const uint8_t* background = picture.row(0);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* source = picture.row(y);
    uint8_t* target = alt.row(y);
    for (int x = 0; x < picture.width; ++x) {
      // Mirrored: the outline of a round-ended button hardly changes, its
      // lettering reads differently.
      const uint8_t* from = source + 4 * static_cast<std::size_t>(picture.width - 1 - x);
      uint8_t* to = target + 4 * static_cast<std::size_t>(x);
      if (std::memcmp(from, background, 3) == 0) {
        std::memcpy(to, from, 3);
      } else {
        const Colour colour = OnAltScale(Brightness(from));
        std::memcpy(to, colour.data(), colour.size());
      }
      to[3] = 0;
    }
  }
  return alt;
}

PictureSet SkinnedPictures(const PictureSet& pictures, Skin skin) {
  if (skin == Skin::kClassic) return pictures;
  return pictures.Restyled(AltButtonPicture);
}

}  // namespace yunfan::table_sim

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace yunfan {

// The fifteen button pictures, in the order of AllButtonTemplates().
enum class ButtonPicture : uint8_t {
  kHint,
  kNoGrab,
  kChangeTable,
  kContinue,
  kShowCards,
  kGrabBanker,
  kChip7,
  kQuickJoin,
  kChip14,
  kChip29,
  kChip59,
  kSlamCards,
  kShowCardsAlt,
  kTongbiSlamCards,
  kTongbiContinue,
};
inline constexpr std::size_t kButtonPictureCount = 15;

// The button pictures the table cycles look for, each the complete bytes of a
// BMP file embedded at build time. Read-only, process-wide, never empty.
std::span<const uint8_t> HintTemplate();
std::span<const uint8_t> NoGrabTemplate();
std::span<const uint8_t> ChangeTableTemplate();
std::span<const uint8_t> ContinueTemplate();
std::span<const uint8_t> ShowCardsTemplate();
std::span<const uint8_t> GrabBankerTemplate();
std::span<const uint8_t> Chip7Template();
std::span<const uint8_t> QuickJoinTemplate();
std::span<const uint8_t> Chip14Template();
std::span<const uint8_t> Chip29Template();
std::span<const uint8_t> Chip59Template();
std::span<const uint8_t> SlamCardsTemplate();
std::span<const uint8_t> ShowCardsAltTemplate();
std::span<const uint8_t> TongbiSlamCardsTemplate();
std::span<const uint8_t> TongbiContinueTemplate();

struct NamedTemplate {
  std::string_view name;  // e.g. "HintTemplate"
  std::span<const uint8_t> bytes;
};

// All fifteen, in the order of the list above.
std::span<const NamedTemplate> AllButtonTemplates();

// What the button says on the table (UTF-8), e.g. "快速加入"; a chip is named
// by its value: a person looks for this on the screen.
std::string_view ButtonCaption(ButtonPicture picture);

}  // namespace yunfan

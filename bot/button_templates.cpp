#include "bot/button_templates.h"

#include <array>

#include "embedded_button_pictures.h"

namespace yunfan {

std::span<const uint8_t> HintTemplate() { return embedded::HintTemplate(); }
std::span<const uint8_t> NoGrabTemplate() { return embedded::NoGrabTemplate(); }
std::span<const uint8_t> ChangeTableTemplate() { return embedded::ChangeTableTemplate(); }
std::span<const uint8_t> ContinueTemplate() { return embedded::ContinueTemplate(); }
std::span<const uint8_t> ShowCardsTemplate() { return embedded::ShowCardsTemplate(); }
std::span<const uint8_t> GrabBankerTemplate() { return embedded::GrabBankerTemplate(); }
std::span<const uint8_t> Chip7Template() { return embedded::Chip7Template(); }
std::span<const uint8_t> QuickJoinTemplate() { return embedded::QuickJoinTemplate(); }
std::span<const uint8_t> Chip14Template() { return embedded::Chip14Template(); }
std::span<const uint8_t> Chip29Template() { return embedded::Chip29Template(); }
std::span<const uint8_t> Chip59Template() { return embedded::Chip59Template(); }
std::span<const uint8_t> SlamCardsTemplate() { return embedded::SlamCardsTemplate(); }
std::span<const uint8_t> ShowCardsAltTemplate() { return embedded::ShowCardsAltTemplate(); }
std::span<const uint8_t> TongbiSlamCardsTemplate() { return embedded::TongbiSlamCardsTemplate(); }
std::span<const uint8_t> TongbiContinueTemplate() { return embedded::TongbiContinueTemplate(); }

std::span<const NamedTemplate> AllButtonTemplates() {
  // Built on first use, so code that runs during another file's static
  // initialisation still finds the whole table.
  static const std::array<NamedTemplate, 15> kAll{{
      {"HintTemplate", HintTemplate()},
      {"NoGrabTemplate", NoGrabTemplate()},
      {"ChangeTableTemplate", ChangeTableTemplate()},
      {"ContinueTemplate", ContinueTemplate()},
      {"ShowCardsTemplate", ShowCardsTemplate()},
      {"GrabBankerTemplate", GrabBankerTemplate()},
      {"Chip7Template", Chip7Template()},
      {"QuickJoinTemplate", QuickJoinTemplate()},
      {"Chip14Template", Chip14Template()},
      {"Chip29Template", Chip29Template()},
      {"Chip59Template", Chip59Template()},
      {"SlamCardsTemplate", SlamCardsTemplate()},
      {"ShowCardsAltTemplate", ShowCardsAltTemplate()},
      {"TongbiSlamCardsTemplate", TongbiSlamCardsTemplate()},
      {"TongbiContinueTemplate", TongbiContinueTemplate()},
  }};
  return kAll;
}

std::string_view ButtonCaption(ButtonPicture picture) {
  static constexpr std::string_view kCaptions[kButtonPictureCount] = {
      "提示",        "不抢",
      "换桌",        "继续",
      "亮牌",        "抢庄",
      "筹码 7",      "快速加入",
      "筹码 14",     "筹码 29",
      "筹码 59",     "大力拍出牌",
      "亮牌 (金边)", "大力拍出牌 (通比)",
      "继续 (通比)",
  };
  const auto index = static_cast<std::size_t>(picture);
  return index < kButtonPictureCount ? kCaptions[index] : std::string_view();
}

}  // namespace yunfan

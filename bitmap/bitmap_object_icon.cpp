// The bitmap object's icon source: an icon drawn over white.
#include "bitmap/bitmap_object.h"
#include "core/failure.h"
#include "core/size_caps.h"
#include "platform/icon.h"

namespace yunfan {

bool 新位图操作类::LoadFromIcon(IconHandle icon, std::optional<int32_t> width,
                                std::optional<int32_t> height, std::optional<int32_t> bits) {
  Release();
  const int32_t w = width.value_or(32), h = height.value_or(32), depth = bits.value_or(32);
  if (!IsAcceptedBitsPerPixel(depth) || w <= 0 || h <= 0) return false;
  // The icon is drawn at 32 bits before it is converted: checked before
  // anything is allocated.
  if (int64_t{w} * h * 4 > kMaxSurfaceBytes) {
    RecordFailure("LoadFromIcon", "larger than 1 GiB");
    return false;
  }
  const std::optional<BgraImage> drawn = platform::DrawIconOnWhite(icon, w, h);
  return drawn && LoadFromBgra(drawn->view(), depth);
}

}  // namespace yunfan

#include <string>

#include "core/failure.h"
#include "core/utf8.h"
#include "platform/text.h"

namespace yunfan::platform {

int32_t TextCellWidth(std::string_view utf8, int32_t height) {
  int64_t bytes = 0;
  const std::u16string units = Utf8ToUtf16(utf8);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // A surrogate pair is one character.
    if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) ++i;
    bytes += units[i] < 0x80 ? 1 : 2;
  }
  const int64_t width = int64_t{height < 0 ? -int64_t{height} : height} * bytes / 2;
  return width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(width);
}

bool IsRenderableCell(int32_t cellWidth, int32_t cellHeight) {
  if (cellWidth >= 0 && cellHeight >= 0 && cellWidth <= kMaxTextCellSide &&
      cellHeight <= kMaxTextCellSide && int64_t{cellWidth} * cellHeight <= kMaxTextCellArea)
    return true;
  RecordFailure("RenderText", "cell " + std::to_string(cellWidth) + " x " +
                                  std::to_string(cellHeight) + " is not between 0 and " +
                                  std::to_string(kMaxTextCellSide) + " a side and " +
                                  std::to_string(kMaxTextCellArea) + " cells");
  return false;
}

}  // namespace yunfan::platform

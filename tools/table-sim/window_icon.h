#pragma once

#include <cstdint>
#include <vector>

namespace yunfan::table_sim {

// The sizes of the table window's icon: the title bar's and the task list's.
inline constexpr int32_t kIconSides[] = {16, 32};

// The table window's icon at `side` x `side` pixels: a card on a felt disc
// with a half-transparent shadow, transparent around the disc. Pixels are
// 0xAARRGGBB, top row first, not premultiplied, as _NET_WM_ICON holds them.
std::vector<uint32_t> WindowIconArgb(int32_t side);

}  // namespace yunfan::table_sim

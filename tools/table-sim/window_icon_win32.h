#pragma once

// <windows.h> first: the other headers build on its types.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>

namespace yunfan::table_sim {

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// The table window's icon (WindowIconArgb) at `side` pixels as an HICON with
// its alpha; null when the system would not make it.
OwnedIcon MakeWindowIcon(int32_t side);

}  // namespace yunfan::table_sim

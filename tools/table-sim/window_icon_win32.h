#pragma once

// <windows.h> first: the other headers build on its types.
#include <windows.h>

#include <cstdint>

#include "platform/win32/owned_handles.h"

namespace yunfan::table_sim {

using platform::win32::OwnedIcon;

// The table window's icon (WindowIconArgb) at `side` pixels as an HICON with
// its alpha; null when the system would not make it.
OwnedIcon MakeWindowIcon(int32_t side);

}  // namespace yunfan::table_sim

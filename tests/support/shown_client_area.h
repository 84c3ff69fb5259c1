#pragma once

#include <chrono>
#include <string>

#include "core/bgra_image.h"
#include "core/handles.h"

namespace yunfan::testing_support {

// What the screen shows of the window's client area, once two looks a moment
// apart agree and show something painted: a loaded machine puts a paint on
// the screen a while after it was made, and a window mapped but not yet
// painted shows black, steadily. When `limit` passes first (a window that
// keeps changing, or stays black), the last look. Empty when the window
// cannot be read.
BgraImage SteadyClientArea(WindowHandle window,
                           std::chrono::milliseconds limit = std::chrono::seconds(5));

// Why the screen may not show the window's client area, for a failure
// message: not on the screen at all, or the windows over it.
std::string WhatHidesClientArea(WindowHandle window);

}  // namespace yunfan::testing_support

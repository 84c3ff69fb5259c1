/*
 * Looks at a window's client area as it appears on the screen, and names what lies over it.
 * ClientAreaOnScreen gives the rectangle that both public functions work on. SteadyClientArea
 * grabs it repeatedly until two grabs in a row match and show some colour, while
 * WhatHidesClientArea turns the window's state into words.
 */
#include "tests/support/shown_client_area.h"

#include <optional>
#include <thread>

#include "platform/grab.h"
#include "platform/window.h"

namespace yunfan::testing_support {
namespace {

// The client area in screen coordinates.
std::optional<Rect> ClientAreaOnScreen(WindowHandle window) {
  const auto client = platform::ClientRect(window);
  const auto origin = platform::ClientToScreen(window, {0, 0});
  if (!client || !origin) return std::nullopt;
  // The size comes from the client rectangle and the place from its corner: a 640 by 480 area at
  // (100, 50) ends at (740, 530).
  return Rect{origin->x, origin->y, origin->x + client->right - client->left,
              origin->y + client->bottom - client->top};
}

BgraImage ShownClientArea(WindowHandle window) {
  BgraImage shown;
  if (const auto area = ClientAreaOnScreen(window))
    platform::GrabScreen(area->left, area->top, area->right - area->left, area->bottom - area->top,
                         [&shown](const BgraView& view) { shown = CopyOf(view); });
  return shown;
}

// Whether any pixel is other than black: none of the windows the tests look
// at (tables, the bot, the cutter) is black all over once painted.
bool ShowsAnyColour(const BgraImage& image) {
  // Of a pixel's four bytes the last, alpha, is left out, so opaque black still counts as black.
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.row(y);
    for (int32_t x = 0; x < image.width; ++x)
      if ((row[4 * x] | row[4 * x + 1] | row[4 * x + 2]) != 0) return true;
  }
  return false;
}

}  // namespace

std::string WhatHidesClientArea(WindowHandle window) {
  if (!platform::IsOnScreen(window)) return "the window is not on the screen (minimised or hidden)";
  const auto onScreen = ClientAreaOnScreen(window);
  if (!onScreen) return "the window cannot be read";
  std::string covering;
  for (const platform::CoveringWindow& other : platform::WindowsCovering(window, *onScreen))
    covering += (covering.empty() ? "covered by \"" : ", \"") + other.title + "\" (class " +
                other.className + ")";
  return covering.empty() ? "nothing covers the window" : covering;
}

BgraImage SteadyClientArea(WindowHandle window, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  BgraImage before = ShownClientArea(window);
  // The first look is taken before the loop, so a limit of zero still returns one.
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    BgraImage now = ShownClientArea(window);
    // Two failed looks would agree as well, hence the test for empty. Width is compared because 2
    // by 3 and 3 by 2 images hold equally many pixels.
    const bool agree = !now.empty() && now.width == before.width && now.pixels == before.pixels &&
                       ShowsAnyColour(now);
    before = std::move(now);
    if (agree) break;
  }
  return before;
}

}  // namespace yunfan::testing_support

#include "tests/support/shown_client_area.h"

#include <thread>

#include "platform/grab.h"
#include "platform/window.h"

namespace yunfan::testing_support {
namespace {

BgraImage ClientAreaOnScreen(WindowHandle window) {
  BgraImage shown;
  const auto client = platform::ClientRect(window);
  const auto origin = platform::ClientToScreen(window, {0, 0});
  if (!client || !origin) return shown;
  platform::GrabScreen(origin->x, origin->y, client->right - client->left,
                       client->bottom - client->top,
                       [&shown](const BgraView& view) { shown = CopyOf(view); });
  return shown;
}

}  // namespace

std::string WhatHidesClientArea(WindowHandle window) {
  if (platform::IsMinimised(window)) return "the window is minimised";
  if (!platform::IsVisible(window)) return "the window is not shown";
  const auto client = platform::ClientRect(window);
  const auto origin = platform::ClientToScreen(window, {0, 0});
  if (!client || !origin) return "the window cannot be read";
  const Rect onScreen{origin->x, origin->y, origin->x + client->right - client->left,
                      origin->y + client->bottom - client->top};
  std::string covering;
  for (const platform::CoveringWindow& other : platform::WindowsCovering(window, onScreen))
    covering += (covering.empty() ? "covered by \"" : ", \"") + other.title + "\" (class " +
                other.className + ")";
  return covering.empty() ? "nothing covers the window" : covering;
}

BgraImage SteadyClientArea(WindowHandle window, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  BgraImage before = ClientAreaOnScreen(window);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    BgraImage now = ClientAreaOnScreen(window);
    const bool agree = !now.empty() && now.width == before.width && now.pixels == before.pixels;
    before = std::move(now);
    if (agree) break;
  }
  return before;
}

}  // namespace yunfan::testing_support

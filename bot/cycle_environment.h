#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "core/handles.h"
#include "vision/match_point.h"

namespace yunfan {

// The options of the five-player cycle, as the main window's check boxes
// hold them.
enum class TableOption {
  kGrabBanker,   // click grab banker rather than do not grab
  kChangeTable,  // click change table rather than continue
  kSlamOut,      // look for the slam-out and second show-cards buttons first
  kRandomBet,    // bet a random chip rather than chip 7
};

// Everything the table cycles do to the world, so that their decisions can
// be followed without a screen: the application wires it to the locators,
// the recogniser, posted clicks, sleeps, the check boxes and worker threads.
class CycleEnvironment {
 public:
  virtual ~CycleEnvironment() = default;

  virtual WindowHandle FindFivePlayerTable() = 0;
  virtual WindowHandle FindTongbiTable() = 0;
  // Looks for each picture, in order, in one image of the window taken for
  // them all, and hands each result to `found` before the next search.
  using PictureFound = std::function<void(std::size_t, MatchPoint)>;
  virtual void FindTemplates(std::span<const std::span<const uint8_t>> pictures,
                             WindowHandle window, const PictureFound& found) = 0;
  // A left click at a client point of the window (a point not found included).
  virtual void Click(WindowHandle window, MatchPoint at) = 0;
  // The 150 ms between the clicks of a phase.
  virtual void Pause() = 0;
  // Read at the moment it is needed, never ahead of time.
  virtual bool IsChecked(TableOption option) = 0;
  // A chip drawn uniformly from 1 to 4, from a generator reseeded by the clock.
  virtual int32_t DrawChip() = 0;
  // Runs work on a new thread of its own; nothing waits for it here.
  virtual void StartWorker(std::function<void()> work) = 0;
};

}  // namespace yunfan

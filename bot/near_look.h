#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bot/near_options.h"
#include "core/bgra_image.h"
#include "vision/match_point.h"

namespace yunfan {

// A picture's result in a pass: found exactly, found near, or not found.
struct PassFind {
  MatchPoint at;  // the centre, where the bot clicks; (-1, -1) when not found
  bool isNear = false;
  int64_t unlike = 0;  // of a near find
  int32_t scalePercent = 100;
  int32_t width = 0;  // the picture's size as found (scaled for a near find)
  int32_t height = 0;

  int64_t pixels() const { return int64_t{width} * height; }
};

// The near step of a pass: in the same image the exact search saw, each
// picture it missed is looked for near, at one scale a pass. The pictures
// are decoded once; the near search keeps each stretched to the scales it
// was looked for at.
//
// Scales: the pass tries its scales in order (see ScalesToTry) and stops at
// the first where any picture is found near, so every near find of a pass is
// at one scale, the scale the pictures' separation was measured at. With
// auto, the scale that found last goes first in the next pass.
//
// Never two pictures at one place: a near find whose place overlaps an exact
// find, or a nearer near find (fewer unlike as a share of its pixels; on a
// tie the earlier picture), is not found.
//
// Any number of passes may look at once.
class NearLook {
 public:
  // `pictures` are true-colour (DecodeBmp), indexed as the caller names them.
  NearLook(std::vector<BgraImage> pictures, NearPlay play);
  NearLook(const NearLook&) = delete;
  NearLook& operator=(const NearLook&) = delete;

  const NearPlay& play() const { return play_; }
  const BgraImage& Picture(std::size_t index) const { return pictures_[index]; }

  // The system's stretch of the table, when the health judgement knows it.
  void SetStretch(std::optional<int32_t> percent);
  std::optional<int32_t> KeptScale() const;

  // `finds[i]` holds picture `which[i]`'s exact result (width and height
  // the picture's); the near step fills in those not found. An index past
  // the pictures is looked for exactly only.
  void Look(const BgraView& image, std::span<const std::size_t> which, std::span<PassFind> finds);

 private:
  std::vector<PassFind> LookAtScale(const BgraView& image, std::span<const std::size_t> which,
                                    std::span<const PassFind> exact, int32_t percent);

  std::vector<BgraImage> pictures_;
  const NearPlay play_;
  mutable std::mutex mutex_;  // the stretch and the kept scale
  std::optional<int32_t> stretch_;
  std::optional<int32_t> kept_;
};

// Keeps, of finds whose places overlap, the exact ones and the nearest near
// one; a near find overlapping a kept one becomes not found.
void KeepNearestOfOverlapping(std::span<PassFind> finds);

}  // namespace yunfan

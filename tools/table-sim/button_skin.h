#pragma once

#include "core/bgra_image.h"
#include "tools/table-sim/frame_renderer.h"
#include "tools/table-sim/options.h"

namespace yunfan::table_sim {

// A button as another release of the client might draw it: the same size and
// outline, the lettering mirrored and every colour but the picture's own
// background (its corner colour) moved onto a blue scale by its brightness.
// Crisp like the original, with no colour of the original's buttons left, so
// an exact search for the original finds nothing in it.
BgraImage AltButtonPicture(const BgraImage& picture);

// The pictures a table of this skin draws.
PictureSet SkinnedPictures(const PictureSet& pictures, Skin skin);

}  // namespace yunfan::table_sim

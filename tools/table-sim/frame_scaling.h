#pragma once

#include "core/bgra_image.h"
#include "tools/table-sim/table_layout.h"

namespace yunfan::table_sim {

// The table as the system shows a DPI-unaware client on a monitor set to
// more than 100 %: the frame is drawn at its own size, then stretched with
// smoothing, and clicks arrive in the stretched window's coordinates.
//
// One rule ties the two directions together: a stretched pixel belongs to
// the unstretched pixel its centre falls in. A rectangle's stretched edges
// are the first stretched pixels whose centres fall at or past its edges, so
// a stretched point is inside the stretched rectangle exactly when it maps
// back inside the rectangle.

// The stretched position of an edge (a coordinate between pixels).
int ScaleEdge(int edge, int percent);

// The unstretched pixel a stretched pixel's centre falls in.
int UnscalePoint(int stretched, int percent);

// `rect` with each edge stretched.
Rect ScaleRect(const Rect& rect, int percent);

// `frame` stretched to ScaleEdge of its width and height by bilinear
// interpolation between pixel centres (edges clamped); an area of one colour
// keeps that colour exactly. At 100 % a plain copy. The fourth byte of every
// pixel is 0.
BgraImage ScaleFrame(const BgraImage& frame, int percent);

}  // namespace yunfan::table_sim

#pragma once

// Strokes of horizontal and vertical lines put straight into an image surface's pixels, blended
// as cairo's stroke blends them. An antialiased one-pixel line on whole coordinates covers two
// rows by half each; cairo's general compositing of such half-covered rows costs about ten times
// as much as this. UI thread.

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace gfx {

// A line in device pixels.
struct AxisSegment {
  double x1, y1, x2, y2;
};

// Strokes every segment `width` wide with flat ends, antialiased and unclipped, in `argb`
// (0xAARRGGBB, not premultiplied) over `surface`. Draws only what it draws exactly as cairo_stroke
// would: an ARGB32 image surface without device offset or scale; horizontal or vertical segments
// whose strokes' edges lie on whole or half pixels, half pixels on one axis at most, and no pixel
// shared by two strokes. Otherwise it draws nothing and answers false, and the caller strokes
// through cairo.
bool StrokeAxisSegments(cairo_surface_t* surface, const std::vector<AxisSegment>& segments,
                        double width, uint32_t argb);

}  // namespace gfx

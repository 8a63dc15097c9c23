#pragma once

// Path pieces shared by the GDI regions and the Direct2D render target.

#include <cairo.h>

namespace gfx {

// Adds a closed rectangle with elliptic corners of radii rx, ry as a new sub-path of cr; a plain
// rectangle when either radius is 0 or less. The caller bounds the radii by half the sides.
void AppendRoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double rx,
                           double ry);

}  // namespace gfx

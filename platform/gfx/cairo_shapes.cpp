/*
 * Builds a rectangle outline with four quarter-ellipse corners, which cairo_arc joins by straight
 * edges.
 */
#include "platform/gfx/cairo_shapes.h"

#include <cmath>

namespace gfx {

void AppendRoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double rx,
                           double ry) {
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // cairo_restore undoes the matrix but leaves the path, so the unit quarter circle stays
  // stretched to rx by ry.
  auto corner = [&](double cx, double cy, double a0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
    cairo_restore(cr);
  };
  const double right = x + w, bottom = y + h;
  cairo_new_sub_path(cr);
  corner(right - rx, y + ry, -M_PI / 2);
  corner(right - rx, bottom - ry, 0);
  corner(x + rx, bottom - ry, M_PI / 2);
  corner(x + rx, y + ry, M_PI);
  cairo_close_path(cr);
}

}  // namespace gfx

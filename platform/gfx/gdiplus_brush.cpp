/*
 * Brushes are turned into cairo patterns here, with colour bytes scaled from 0-255 to 0-1. A solid
 * brush gives a single colour, and a gradient brush gives a line across its rectangle with its
 * colour stops. The pattern is built anew on each call, so changes to a brush show in the next
 * fill.
 */
#include "platform/gfx/gdiplus_brush.h"

namespace Gdiplus {

namespace {

void AddStop(cairo_pattern_t* p, double offset, const Color& c) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                    c.GetA() / 255.0);
}

}  // namespace

gfx::CairoPatternPtr SolidBrush::MakePattern() const {
  return gfx::CairoPatternPtr(
      cairo_pattern_create_rgba(colour_.GetR() / 255.0, colour_.GetG() / 255.0,
                                colour_.GetB() / 255.0, colour_.GetA() / 255.0));
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2,
                                         LinearGradientMode mode)
    : rect_(rect), mode_(mode), colours_{c1, c2}, positions_{0.0f, 1.0f} {}

// Both arrays are copied and replace the two colours of the constructor. They must stay the same
// length, since MakePattern walks them by one index. On failure the old blend is kept.
Status LinearGradientBrush::SetInterpolationColors(const Color* colours, const REAL* positions,
                                                   int count) {
  if (!colours || !positions || count < 2) return InvalidParameter;
  colours_.assign(colours, colours + count);
  positions_.assign(positions, positions + count);
  return Ok;
}

gfx::CairoPatternPtr LinearGradientBrush::MakePattern() const {
  double x0 = rect_.X, y0 = rect_.Y, x1 = rect_.X, y1 = rect_.Y;
  // The mode picks the ends of the gradient line. For a rectangle at (10, 20) of 100x50,
  // horizontal runs from (10, 20) to (110, 20), and backward diagonal from the top right (110, 20)
  // to the bottom left (10, 70).
  switch (mode_) {
    case LinearGradientModeHorizontal:
      x1 += rect_.Width;
      break;
    case LinearGradientModeVertical:
      y1 += rect_.Height;
      break;
    case LinearGradientModeForwardDiagonal:
      x1 += rect_.Width;
      y1 += rect_.Height;
      break;
    case LinearGradientModeBackwardDiagonal:
      x0 += rect_.Width;
      y1 += rect_.Height;
      break;
  }
  gfx::CairoPatternPtr p(cairo_pattern_create_linear(x0, y0, x1, y1));
  for (size_t i = 0; i < colours_.size(); ++i) AddStop(p.get(), positions_[i], colours_[i]);
  cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_PAD);
  return p;
}

}  // namespace Gdiplus

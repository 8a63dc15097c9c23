#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdiplus_types.h"

#include <vector>

namespace Gdiplus {

// Brushes make a cairo source pattern for each fill.
class Brush {
 public:
  virtual ~Brush() = default;
  virtual gfx::CairoPatternPtr MakePattern() const = 0;
  Status GetLastStatus() const { return Ok; }
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& colour) : colour_(colour) {}
  Status GetColor(Color* out) const {
    *out = colour_;
    return Ok;
  }
  Status SetColor(const Color& colour) {
    colour_ = colour;
    return Ok;
  }
  gfx::CairoPatternPtr MakePattern() const override;

 private:
  Color colour_;
};

// A linear gradient over a rectangle (horizontal or vertical modes, diagonals from corner to
// corner); colours beyond the ends keep the end colours.
class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
  // A preset blend; positions run from 0 to 1. Fewer than 2 entries is InvalidParameter.
  Status SetInterpolationColors(const Color* colours, const REAL* positions, int count);
  gfx::CairoPatternPtr MakePattern() const override;

 private:
  RectF rect_;
  LinearGradientMode mode_;
  std::vector<Color> colours_;
  std::vector<REAL> positions_;
};

// A pen: colour and width in pixels; flat caps and mitred joins as GDI+ draws by default.
class Pen {
 public:
  explicit Pen(const Color& colour, REAL width = 1.0f) : colour_(colour), width_(width) {}
  Status SetColor(const Color& colour) {
    colour_ = colour;
    return Ok;
  }
  Status GetColor(Color* out) const {
    *out = colour_;
    return Ok;
  }
  Status SetWidth(REAL width) {
    width_ = width;
    return Ok;
  }
  REAL GetWidth() const { return width_; }
  Status GetLastStatus() const { return Ok; }

 private:
  Color colour_;
  REAL width_;
};

}  // namespace Gdiplus

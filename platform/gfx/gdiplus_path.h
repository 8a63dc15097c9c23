#pragma once

#include "platform/gfx/gdiplus_matrix.h"
#include "platform/gfx/gdiplus_types.h"

#include <cairo.h>

#include <string>
#include <utility>
#include <vector>

namespace Gdiplus {

class FontFamily;
class StringFormat;

// A GDI+-shaped path: figures of lines and Bezier curves in float coordinates. Arcs follow
// GDI+: angles in degrees, clockwise from the x axis, measured on the ellipse itself; a piece
// added to an open figure is joined to it by a line.
class GraphicsPath {
 public:
  explicit GraphicsPath(FillMode mode = FillModeAlternate) : fill_mode_(mode) {}

  Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
  Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  Status AddLines(const PointF* points, int count);
  Status AddArc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);
  Status AddArc(const RectF& r, REAL start, REAL sweep) {
    return AddArc(r.X, r.Y, r.Width, r.Height, start, sweep);
  }
  Status AddEllipse(REAL x, REAL y, REAL w, REAL h);
  Status AddPie(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);
  Status AddRectangle(const RectF& r);
  Status AddBezier(PointF p1, PointF p2, PointF p3, PointF p4);
  // The outline of a string (family, FontStyle bits, em size in pixels) with its layout box's
  // top-left at origin; the format's alignment is not applied.
  Status AddString(const std::wstring& text, int length, const FontFamily* family, int style,
                   REAL em_size, const PointF& origin, const StringFormat* format);
  Status StartFigure();
  Status CloseFigure();
  Status Reset();
  Status Transform(const Matrix* matrix);
  void SetFillMode(FillMode mode) { fill_mode_ = mode; }
  FillMode GetFillMode() const { return fill_mode_; }

  // Bounds of the filled path (the pen and matrix arguments of GDI+ are not used by callers).
  Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const void* pen = nullptr) const;
  int GetPointCount() const { return static_cast<int>(ops_.size()); }

  // Replays the path as the current path of `cr` and sets its fill rule.
  void AppendTo(cairo_t* cr) const;
  // Each figure's one straight line, when the path holds nothing else (every figure a move and
  // one line, none closed); false otherwise.
  bool GetSingleLines(std::vector<std::pair<PointF, PointF>>* lines) const;

 private:
  enum class Op { kMove, kLine, kCurve, kClose };
  struct Item {
    Op op;
    PointF p[3];
  };
  void LineOrMoveTo(PointF p);
  void CurveTo(PointF a, PointF b, PointF c);
  void AppendArcCurves(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);

  FillMode fill_mode_;
  std::vector<Item> ops_;
  bool figure_open_ = false;
  PointF last_;
};

}  // namespace Gdiplus

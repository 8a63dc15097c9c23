/*
 * Records figures as a list of move, line, curve and close operations and replays them into a
 * cairo context. The Add calls reduce their shapes to LineOrMoveTo, CurveTo and CloseFigure; arcs
 * become Bezier pieces and text becomes the outlines that Pango lays out. The figure_open_ flag
 * links the calls: it decides whether the next point extends the current figure or starts a new
 * one. Bounds are measured by replaying the list into a scratch context.
 */
#include "platform/gfx/gdiplus_path.h"

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdiplus_font.h"
#include "platform/gfx/wide_text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace Gdiplus {

namespace {

constexpr double kDegToRad = M_PI / 180.0;

// GDI+ measures arc angles on the ellipse itself; turn one into the parametric angle.
double ParametricAngle(double degrees, double rx, double ry) {
  double rad = degrees * kDegToRad;
  // A flat ellipse has no usable ratio of radii, so the angle is passed through unchanged.
  if (rx <= 0 || ry <= 0) return rad;
  // With rx = 20 and ry = 10, 45 degrees becomes atan2(2, 1), about 63.4 degrees; the point there
  // is (8.94, 8.94), which does lie on the 45 degree ray.
  double t = std::atan2(rx * std::sin(rad), ry * std::cos(rad));
  // Keep whole turns so that sweeps beyond 360 degrees stay monotonic.
  double turns = std::floor((rad + M_PI) / (2 * M_PI));
  // At 180 degrees the division already counts one turn while atan2 gives +180, so t reaches 540;
  // the loops below bring it back to within half a turn of rad.
  t += turns * 2 * M_PI;
  while (t - rad > M_PI) t -= 2 * M_PI;
  while (rad - t > M_PI) t += 2 * M_PI;
  return t;
}

}  // namespace

// The first point after a figure ends becomes a move and later ones become lines. Two AddLine
// calls in a row therefore give move, line, line, line: one figure, with the second line joining
// the two segments.
void GraphicsPath::LineOrMoveTo(PointF p) {
  ops_.push_back({figure_open_ ? Op::kLine : Op::kMove, {p, {}, {}}});
  figure_open_ = true;
  last_ = p;
}

// The curve starts at the current point, so callers place that point with LineOrMoveTo or an
// earlier curve first.
void GraphicsPath::CurveTo(PointF a, PointF b, PointF c) {
  ops_.push_back({Op::kCurve, {a, b, c}});
  last_ = c;
}

void GraphicsPath::AppendArcCurves(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
  sweep = std::clamp<REAL>(sweep, -360.0f, 360.0f);
  double t0 = ParametricAngle(start, rx, ry);
  double t1 = ParametricAngle(start + sweep, rx, ry);
  // A full turn is set from t0 directly, because converting both ends separately could leave them
  // slightly off 360 degrees apart.
  if (std::fabs(sweep) >= 360.0f) t1 = t0 + (sweep > 0 ? 2 * M_PI : -2 * M_PI);
  // The end must lie on the side of the start that the sweep points to, or the arc would be drawn
  // the other way round.
  if (sweep > 0 && t1 < t0) t1 += 2 * M_PI;
  if (sweep < 0 && t1 > t0) t1 -= 2 * M_PI;
  auto at = [&](double t) {
    return PointF(static_cast<REAL>(cx + rx * std::cos(t)),
                  static_cast<REAL>(cy + ry * std::sin(t)));
  };
  LineOrMoveTo(at(t0));
  // A piece spans at most a quarter turn, where one Bezier follows the ellipse closely: a full
  // ellipse takes 4, a 100 degree arc of a circle takes 2. The small subtraction stops rounding
  // from adding a fifth piece, and a zero sweep still gets one.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (M_PI / 2) - 1e-9)));
  double step = (t1 - t0) / pieces;
  // Control point distance as a fraction of the radius, about 0.552 for a quarter turn. It turns
  // negative with a negative step, which puts the control points on the correct side for that
  // direction.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    double a = t0 + i * step, b = a + step;
    PointF p0 = at(a), p3 = at(b);
    PointF p1(static_cast<REAL>(p0.X - k * rx * std::sin(a)),
              static_cast<REAL>(p0.Y + k * ry * std::cos(a)));
    PointF p2(static_cast<REAL>(p3.X + k * rx * std::sin(b)),
              static_cast<REAL>(p3.Y - k * ry * std::cos(b)));
    CurveTo(p1, p2, p3);
  }
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
  LineOrMoveTo(PointF(x1, y1));
  LineOrMoveTo(PointF(x2, y2));
  return Ok;
}

Status GraphicsPath::AddLines(const PointF* points, int count) {
  if (!points || count < 1) return InvalidParameter;
  for (int i = 0; i < count; ++i) LineOrMoveTo(points[i]);
  return Ok;
}

Status GraphicsPath::AddArc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  if (w <= 0 || h <= 0) return InvalidParameter;
  AppendArcCurves(x, y, w, h, start, sweep);
  return Ok;
}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) {
  if (w <= 0 || h <= 0) return InvalidParameter;
  // Ends any open figure without closing it, so that the ellipse is not joined to it by a line.
  figure_open_ = false;
  AppendArcCurves(x, y, w, h, 0, 360);
  return CloseFigure();
}

Status GraphicsPath::AddPie(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  if (w <= 0 || h <= 0) return InvalidParameter;
  figure_open_ = false;
  LineOrMoveTo(PointF(x + w / 2, y + h / 2));
  AppendArcCurves(x, y, w, h, start, sweep);
  return CloseFigure();
}

Status GraphicsPath::AddRectangle(const RectF& r) {
  if (r.Width <= 0 || r.Height <= 0) return InvalidParameter;
  figure_open_ = false;
  LineOrMoveTo(PointF(r.X, r.Y));
  LineOrMoveTo(PointF(r.X + r.Width, r.Y));
  LineOrMoveTo(PointF(r.X + r.Width, r.Y + r.Height));
  LineOrMoveTo(PointF(r.X, r.Y + r.Height));
  return CloseFigure();
}

Status GraphicsPath::AddBezier(PointF p1, PointF p2, PointF p3, PointF p4) {
  LineOrMoveTo(p1);
  CurveTo(p2, p3, p4);
  return Ok;
}

Status GraphicsPath::AddString(const std::wstring& text, int length, const FontFamily* family,
                               int style, REAL em_size, const PointF& origin, const StringFormat*) {
  if (!family || em_size <= 0) return InvalidParameter;
  // A negative length takes the text up to its first NUL, or all of it if there is none; a length
  // beyond the end is cut to the text's size.
  std::wstring run = length < 0 ? text.substr(0, text.find(L'\0'))
                                : text.substr(0, std::min<size_t>(length, text.size()));
  Font font(family, em_size, style, UnitPixel);
  if (font.GetLastStatus() != Ok) return font.GetLastStatus();
  // Pango needs a cairo context to lay out text and build the path; nothing is painted, so one
  // pixel is enough.
  gfx::CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  gfx::CairoPtr cr(cairo_create(scratch.get()));
  gfx::GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr.get()));
  pango_layout_set_font_description(layout.get(), font.description());
  std::string utf8 = gfx::WideToUtf8Text(run);
  pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
  cairo_move_to(cr.get(), origin.X, origin.Y);
  pango_cairo_layout_path(cr.get(), layout.get());
  cairo_path_t* path = cairo_copy_path(cr.get());
  figure_open_ = false;
  // header.length counts the header and the points after it, so it steps to the next element: 2
  // for a move or line, 4 for a curve, 1 for a close.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    auto pt = [&](int k) {
      return PointF(static_cast<REAL>(d[k].point.x), static_cast<REAL>(d[k].point.y));
    };
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        // Without this, each contour would be joined to the one before it by a line.
        figure_open_ = false;
        LineOrMoveTo(pt(1));
        break;
      case CAIRO_PATH_LINE_TO:
        LineOrMoveTo(pt(1));
        break;
      case CAIRO_PATH_CURVE_TO:
        CurveTo(pt(1), pt(2), pt(3));
        break;
      case CAIRO_PATH_CLOSE_PATH:
        CloseFigure();
        break;
    }
  }
  cairo_path_destroy(path);
  return Ok;
}

Status GraphicsPath::StartFigure() {
  figure_open_ = false;
  return Ok;
}

Status GraphicsPath::CloseFigure() {
  // With no open figure there is nothing to close, so repeated calls add nothing.
  if (figure_open_) ops_.push_back({Op::kClose, {}});
  figure_open_ = false;
  return Ok;
}

Status GraphicsPath::Reset() {
  ops_.clear();
  figure_open_ = false;
  // The fill mode goes back to alternate, whatever the constructor was given; a caller that wants
  // winding must set it again.
  fill_mode_ = FillModeAlternate;
  return Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix) {
  if (!matrix) return Ok;
  for (Item& item : ops_)
    for (PointF& p : item.p) matrix->TransformPoint(&p);
  matrix->TransformPoint(&last_);
  return Ok;
}

void GraphicsPath::AppendTo(cairo_t* cr) const {
  // Drops whatever path the context held. The points pass through the context's matrix as they are
  // added, so that matrix must be set before this call.
  cairo_new_path(cr);
  for (const Item& item : ops_) {
    switch (item.op) {
      case Op::kMove:
        cairo_move_to(cr, item.p[0].X, item.p[0].Y);
        break;
      case Op::kLine:
        cairo_line_to(cr, item.p[0].X, item.p[0].Y);
        break;
      case Op::kCurve:
        cairo_curve_to(cr, item.p[0].X, item.p[0].Y, item.p[1].X, item.p[1].Y, item.p[2].X,
                       item.p[2].Y);
        break;
      case Op::kClose:
        cairo_close_path(cr);
        break;
    }
  }
  cairo_set_fill_rule(
      cr, fill_mode_ == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

bool GraphicsPath::GetSingleLines(std::vector<std::pair<PointF, PointF>>* lines) const {
  // A move and a line make two operations per figure, so an odd count cannot qualify. An empty
  // path returns true with no lines.
  if (ops_.size() % 2 != 0) return false;
  lines->clear();
  for (size_t i = 0; i < ops_.size(); i += 2) {
    // The list may be partly filled by now, so its contents count only when the result is true.
    if (ops_[i].op != Op::kMove || ops_[i + 1].op != Op::kLine) return false;
    lines->emplace_back(ops_[i].p[0], ops_[i + 1].p[0]);
  }
  return true;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const void*) const {
  if (!bounds) return InvalidParameter;
  *bounds = RectF();
  if (ops_.empty()) return Ok;
  gfx::CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  gfx::CairoPtr cr(cairo_create(scratch.get()));
  if (matrix) cairo_set_matrix(cr.get(), &matrix->cairo());
  AppendTo(cr.get());
  // The matrix took effect while the points were added; going back to identity makes cairo report
  // the extents in transformed coordinates instead of mapping them back.
  cairo_identity_matrix(cr.get());
  double x1, y1, x2, y2;
  cairo_path_extents(cr.get(), &x1, &y1, &x2, &y2);
  *bounds = RectF(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2 - x1),
                  static_cast<REAL>(y2 - y1));
  return Ok;
}

}  // namespace Gdiplus

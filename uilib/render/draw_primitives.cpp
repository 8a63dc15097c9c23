/*
 * Routes each drawing request to Direct3D 9, Direct2D or GDI+, and holds the GDI+ drawing itself.
 * The dispatchers test the Direct3D device first, and those with a Direct2D branch test the target
 * next; what is left goes to GDI+. Null and empty input is mostly turned away in the dispatchers,
 * so the GDI+ functions rely on a valid rectangle and gradient. Curved GDI+ shapes are built as
 * paths and then filled or stroked, while plain borders and lines are stroked directly with a pen.
 */
#include "uilib/render/draw_primitives.h"

#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_d2d.h"
#include "uilib/render/draw_d3d9.h"
#include "uilib/render/shape_path.h"

#include <algorithm>
#include <vector>

namespace {

// The rect (x, y, x + w, y + h), each edge truncated after the addition.
CxRect TruncatedRect(float x, float y, float w, float h) {
  // Adding before truncating can give another width than truncating w alone: x = 10.6 and w = 5.6
  // give edges 10 and 16, six pixels apart, though w by itself truncates to 5.
  return CxRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w),
                static_cast<int>(y + h));
}

// Whether opposite sides of the rectangle lie far enough apart that no pixel is touched by both:
// a pen's width plus a pixel of antialiasing on each side, in device pixels (a world transform
// that scales or turns would move them).
bool SidesApart(Gdiplus::Graphics& g, int left, int top, int right, int bottom, int pen) {
  Gdiplus::Matrix m;
  g.GetTransform(&m);
  const cairo_matrix_t& c = m.cairo();
  // A pure translation passes, since it moves both sides alike and leaves their distance
  // unchanged.
  if (c.xx != 1 || c.yy != 1 || c.xy != 0 || c.yx != 0) return false;
  // For a pen of 1 the reach is 3, so the sides must be at least 4 apart.
  const int reach = std::max(pen, 1) + 2;
  return right - left > reach && bottom - top > reach;
}

}  // namespace

void FillGradientRect(CxGraphics& g, const CxRect* rect, const StGradient* gradient) {
  // The GDI+ function reads the first and last colour without a check of its own, so short
  // gradients have to stop here. A Direct2D context has no branch here and is drawn through GDI+.
  if (!rect || !gradient || gradient->GetCount() < 2) return;
  if (g.IsD3D9()) {
    FillGradientRectD3D9(g, rect, gradient);
    return;
  }
  FillGradientRectGdiplus(g, rect, gradient);
}

void DrawRoundRect(CxGraphics& g, float x, float y, float w, float h, float corner,
                   const Gdiplus::Color& colour, float pen, bool fill, bool one_path) {
  if (g.IsD3D9()) {
    DrawRoundRectD3D9(g, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                      static_cast<int>(h), static_cast<int>(corner), colour, pen, fill);
    return;
  }
  if (g.IsD2D()) {
    const CxRect rect = TruncatedRect(x, y, w, h);
    // Under Direct2D a filled shape gets its outline as well, in the same colour. The one_path
    // choice matters for GDI+ alone.
    if (fill) FillRectD2D(g, &rect, colour, static_cast<int>(corner));
    DrawRectD2D(g, rect, colour, static_cast<int>(corner), static_cast<int>(pen));
    return;
  }
  DrawRoundRectGdiplus(g, x, y, w, h, corner, colour, pen, fill, one_path);
}

void DrawCapsule(CxGraphics& g, float x, float y, float w, float h, float end_width,
                 const Gdiplus::Color& colour, float pen, bool fill, bool smooth) {
  if (colour.GetA() == 0) return;
  // All three branches get the truncated whole numbers, GDI+ included, so a capsule has the same
  // bounds in each.
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  const int ie = static_cast<int>(end_width);
  if (g.IsD3D9()) {
    DrawCapsuleD3D9(g, ix, iy, iw, ih, ie, colour, pen, fill);
    return;
  }
  if (g.IsD2D()) {
    DrawCapsuleD2D(g, ix, iy, iw, ih, ie, colour, pen, fill);
    return;
  }
  DrawCapsuleGdiplus(g, ix, iy, iw, ih, ie, colour, pen, fill, smooth);
}

void DrawEllipse(CxGraphics& g, const CxRect* rect, const Gdiplus::Color& colour, float pen,
                 float start, float sweep, bool fill) {
  if (!rect) return;
  if (g.IsD3D9()) {
    // Direct3D draws a full circle that fits the shorter side and does not use start or sweep. A
    // rectangle of 40 by 30 gives radius 15 around a centre 20 right of and 15 below its corner.
    const int radius = std::min(rect->Width(), rect->Height()) / 2;
    DrawArcD3D9(g, rect->left + rect->Width() / 2, rect->top + rect->Height() / 2, radius, 50,
                colour, fill, 0, 360);
    return;
  }
  Gdiplus::GraphicsPath path;
  BuildShapePath(path, rect, kShapeEllipse, 0, static_cast<int>(pen), start, sweep);
  FillOrStrokePath(g, path, colour, static_cast<int>(pen), fill);
}

void DrawPie(CxGraphics& g, const CxRect* rect, const Gdiplus::Color& colour, float pen,
             float start, float sweep, bool fill) {
  // With a Direct3D device a pie draws nothing.
  if (!rect || g.IsD3D9()) return;
  Gdiplus::GraphicsPath path;
  // A full turn is built as an ellipse instead of a pie. The comparison is exact, so a sweep of
  // 359.9 is still a pie.
  BuildShapePath(path, rect, sweep == 360 ? kShapeEllipse : kShapePie, 0, static_cast<int>(pen),
                 start, sweep);
  FillOrStrokePath(g, path, colour, static_cast<int>(pen), fill);
}

void FillRectColor(CxGraphics& g, const CxRect* rect, const Gdiplus::Color* colour) {
  // The colour is a pointer here and is dereferenced in every branch, so null has to be caught
  // before the dispatch.
  if (!rect || !colour) return;
  if (g.IsD3D9()) {
    FillRectD3D9(g, rect, *colour);
    return;
  }
  if (g.IsD2D()) {
    FillRectD2D(g, rect, *colour, 0);
    return;
  }
  FillRectGdiplus(g, rect, *colour);
}

void DrawRectBorder(CxGraphics& g, RECT rect, const Gdiplus::Color& colour, int corner, int pen,
                    bool smooth) {
  if (g.IsD3D9()) {
    DrawRectBorderD3D9(g, CxRect(rect, false), colour, corner, pen);
    return;
  }
  if (g.IsD2D()) {
    DrawRectD2D(g, CxRect(rect, false), colour, corner, pen);
    return;
  }
  DrawRectBorderGdiplus(g, rect.left, rect.top, rect.right, rect.bottom, colour, corner, pen,
                        smooth);
}

void DrawLine(CxGraphics& g, const Gdiplus::Color& colour, int x1, int y1, int x2, int y2,
              float width) {
  if (g.IsD3D9()) {
    DrawLineD3D9(g, colour, x1, y1, x2, y2, width);
    return;
  }
  if (g.IsD2D()) {
    DrawLineD2D(g, colour, x1, y1, x2, y2, width);
    return;
  }
  DrawLineGdiplus(g, colour, x1, y1, x2, y2, width);
}

// ---- GDI+ ----

void FillGradientRectGdiplus(Gdiplus::Graphics& g, const CxRect* rect, const StGradient* gradient) {
  const int n = gradient->GetCount();
  const Gdiplus::RectF box(rect->left, rect->top, rect->Width(), rect->Height());
  const Gdiplus::Color* colours = gradient->GetColors();
  Gdiplus::LinearGradientBrush brush(box, colours[0], colours[n - 1],
                                     Gdiplus::LinearGradientModeVertical);
  // The brush's constructor knows just the two end colours. From three stops on, the whole list
  // with its positions replaces them; with two stops the positions are not read and the blend runs
  // from edge to edge.
  if (n > 2) brush.SetInterpolationColors(colours, gradient->GetPositions(), n);
  g.FillRectangle(&brush, box);
}

void DrawRoundRectGdiplus(Gdiplus::Graphics& g, float x, float y, float w, float h, float corner,
                          const Gdiplus::Color& colour, float pen, bool fill, bool one_path) {
  const CxRect rect = TruncatedRect(x, y, w, h);
  const unsigned corner_box = static_cast<unsigned>(corner);
  const int pen_width = static_cast<int>(pen);
  if (one_path) {
    Gdiplus::GraphicsPath path;
    BuildShapePath(path, &rect, kShapeRoundRect, static_cast<int>(corner_box), pen_width, 0, 0);
    FillOrStrokePath(g, path, colour, pen_width, fill);
    return;
  }
  // Each piece goes through the same fill or stroke as the single path does; the piece's kind
  // makes no difference to the painting.
  DrawRoundRectPieces(g, &rect, kShapeRoundRect, static_cast<int>(corner_box), pen_width,
                      [&](Gdiplus::GraphicsPath& piece, EM_PATH) {
                        FillOrStrokePath(g, piece, colour, pen_width, fill);
                      });
}

void DrawCapsuleGdiplus(Gdiplus::Graphics& g, float x, float y, float w, float h, float end_width,
                        const Gdiplus::Color& colour, float pen, bool fill, bool smooth) {
  // The guard lasts until the function returns, so the path is painted in the chosen mode and the
  // caller's mode then comes back.
  CxSmoothingGuard guard(
      g, smooth ? Gdiplus::SmoothingModeHighQuality : Gdiplus::SmoothingModeDefault);
  const CxRect rect = TruncatedRect(x, y, w, h);
  Gdiplus::GraphicsPath path;
  BuildShapePath(path, &rect, kShapeCapsule, static_cast<int>(end_width), static_cast<int>(pen), 0,
                 0);
  FillOrStrokePath(g, path, colour, static_cast<int>(pen), fill);
}

void FillRectGdiplus(Gdiplus::Graphics& g, const CxRect* rect, const Gdiplus::Color& colour) {
  // Zero alpha would leave the pixels as they are, so no region or brush is made.
  if (colour.GetA() == 0) return;
  Gdiplus::Region region(Gdiplus::Rect(rect->left, rect->top, rect->Width(), rect->Height()));
  Gdiplus::SolidBrush brush(colour);
  g.FillRegion(&brush, &region);
}

void DrawRectBorderGdiplus(Gdiplus::Graphics& g, int left, int top, int right, int bottom,
                           const Gdiplus::Color& colour, int corner, int pen, bool smooth) {
  if (colour.GetA() == 0) return;
  CxSmoothingGuard guard(
      g, smooth ? Gdiplus::SmoothingModeHighQuality : Gdiplus::SmoothingModeDefault);
  Gdiplus::Pen p(colour, static_cast<Gdiplus::REAL>(pen));
  auto line = [&](int x1, int y1, int x2, int y2) {
    g.DrawLine(&p, Gdiplus::PointF(x1, y1), Gdiplus::PointF(x2, y2));
  };
  // Both square-cornered branches must keep the same end points, or a border would change shape
  // with its size or the transform.
  if (corner <= 0 && SidesApart(g, left, top, right, bottom, pen)) {
    // Top and bottom in one stroke, then left and right: the sides of a pair share no pixel,
    // so every pixel is blended as often and in the same order as side by side, for half the
    // strokes.
    Gdiplus::GraphicsPath across, down;
    across.AddLine(Gdiplus::PointF(left, top), Gdiplus::PointF(right, top));
    // Without a new figure the path would join the end of the first side to the start of the
    // second with a diagonal.
    across.StartFigure();
    across.AddLine(Gdiplus::PointF(left, bottom), Gdiplus::PointF(right, bottom));
    down.AddLine(Gdiplus::PointF(left, top - 1), Gdiplus::PointF(left, bottom));
    down.StartFigure();
    down.AddLine(Gdiplus::PointF(right, top), Gdiplus::PointF(right, bottom));
    // Two strokes rather than one, because a translucent colour must be blended twice where
    // horizontal and vertical sides cross, as it is when the four sides are drawn singly.
    g.DrawPath(&p, &across);
    g.DrawPath(&p, &down);
    return;
  }
  if (corner <= 0) {
    line(left, top, right, top);
    line(left, bottom, right, bottom);
    line(left, top - 1, left, bottom);
    line(right, top, right, bottom);
    return;
  }
  const int c = corner;
  // The sides stop short by the corner size, and they have to be drawn before the pen's colour is
  // changed for the corners.
  line(left + c, top, right - c, top);
  line(left + c, bottom, right - c, bottom);
  line(left, top + c, left, bottom - c);
  line(right, top + c, right, bottom - c);
  // Corners are drawn at three fifths of the alpha, which softens the step they make. Multiplying
  // first keeps the integer result: 254 * 3 / 5 is 152.
  p.SetColor(Gdiplus::Color(colour.GetA() * 3 / 5, colour.GetR(), colour.GetG(), colour.GetB()));
  // Each row holds three points that form a right-angled notch. With left and top at 0 and c = 3,
  // the first is (0, 2), (2, 2), (2, 0), just inside the ends of the two sides.
  const int corners[4][6] = {
      {left, top - 1 + c, left - 1 + c, top - 1 + c, left - 1 + c, top},
      {right - c + 1, top, right - c + 1, top - 1 + c, right, top - 1 + c},
      {left, bottom - c + 1, left - 1 + c, bottom - c + 1, left - 1 + c, bottom},
      {right, bottom - c + 1, right - c + 1, bottom - c + 1, right - c + 1, bottom},
  };
  Gdiplus::GraphicsPath path;
  for (const auto& k : corners) {
    const Gdiplus::PointF pts[3] = {{static_cast<float>(k[0]), static_cast<float>(k[1])},
                                    {static_cast<float>(k[2]), static_cast<float>(k[3])},
                                    {static_cast<float>(k[4]), static_cast<float>(k[5])}};
    path.AddLines(pts, 3);
    g.DrawPath(&p, &path);
    // Without the reset, earlier corners would be stroked again with each later one and come out
    // darker.
    path.Reset();
  }
}

// Uses the smoothing mode the Graphics already has; unlike the border, it sets none for the call.
void DrawLineGdiplus(Gdiplus::Graphics& g, const Gdiplus::Color& colour, int x1, int y1, int x2,
                     int y2, float width) {
  Gdiplus::Pen pen(colour, width);
  g.DrawLine(&pen, Gdiplus::PointF(x1, y1), Gdiplus::PointF(x2, y2));
}

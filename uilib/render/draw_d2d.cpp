/*
 * Draws capsules, rectangles and lines through Direct2D. The calls that take a context get the
 * render target from it, make a solid brush of the asked colour and let the scope release it, so
 * no brush outlives its call. A capsule is put together from two arcs and either a plain rectangle
 * fill or two lines. All of it has to run inside the frame that the context has begun on its
 * target.
 */
#include "uilib/render/draw_d2d.h"

#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_graphics.h"

namespace {

ID2D1RenderTarget* RenderTarget(CxGraphics& g) {
  return g.IsD2D() ? g.GetD2DTarget()->GetRenderTarget() : nullptr;
}

// A solid brush for one call, released with the scope.
class ScopedBrush {
 public:
  ScopedBrush(ID2D1RenderTarget* target, const Gdiplus::Color& colour) {
    target->CreateSolidColorBrush(ToD2DColor(colour), &brush_);
  }
  ~ScopedBrush() { gfx::SafeRelease(brush_); }
  // Two copies would both release the same brush, so copying is ruled out.
  ScopedBrush(const ScopedBrush&) = delete;
  ScopedBrush& operator=(const ScopedBrush&) = delete;
  ID2D1SolidColorBrush* get() const { return brush_; }

 private:
  ID2D1SolidColorBrush* brush_ = nullptr;
};

D2D1_RECT_F ToRectF(const CxRect& r) {
  return D2D1::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                     static_cast<float>(r.right), static_cast<float>(r.bottom));
}

}  // namespace

void DrawHalfCircleD2D(ID2D1RenderTarget* target, ID2D1Brush* brush, float from_x, float from_y,
                       float to_x, float to_y, float radius, bool fill) {
  ID2D1Factory* factory = CxD2DFactory::Instance().GetFactory();
  if (!target || !brush || !factory) return;
  ID2D1PathGeometry* geometry = nullptr;
  if (FAILED(factory->CreatePathGeometry(&geometry))) return;
  ID2D1GeometrySink* sink = nullptr;
  // A geometry can be drawn only after its sink is closed, so Close comes before the fill or
  // stroke. When Open fails, just the geometry is released.
  if (SUCCEEDED(geometry->Open(&sink))) {
    sink->BeginFigure(D2D1::Point2F(from_x, from_y), D2D1_FIGURE_BEGIN_FILLED);
    D2D1_ARC_SEGMENT arc;
    arc.point = D2D1::Point2F(to_x, to_y);
    arc.size = D2D1::SizeF(radius, radius);
    arc.rotationAngle = 0;
    // For a half turn the sweep direction alone decides the side of the bulge. A radius under half
    // the distance between the points is scaled up by Direct2D until the arc reaches both.
    arc.sweepDirection = D2D1_SWEEP_DIRECTION_CLOCKWISE;
    arc.arcSize = D2D1_ARC_SIZE_SMALL;
    sink->AddArc(arc);
    sink->EndFigure(fill ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN);
    sink->Close();
    sink->Release();
    if (fill)
      target->FillGeometry(geometry, brush);
    else
      target->DrawGeometry(geometry, brush, 1.0f);
  }
  geometry->Release();
}

void DrawCapsuleD2D(CxGraphics& g, int x, int y, int w, int h, int end_width,
                    const Gdiplus::Color& colour, float pen, bool fill) {
  ID2D1RenderTarget* target = RenderTarget(g);
  if (!target || colour.GetA() == 0) return;
  const int r = end_width / 2;
  {
    ScopedBrush brush(target, colour);
    // With y pointing down, clockwise from bottom to top bulges left and from top to bottom bulges
    // right. For x = 0, w = 100 and end_width = 20 the arcs stand at 10 and 90, and the middle
    // fills 10 to 90.
    DrawHalfCircleD2D(target, brush.get(), x + r, y + h, x + r, y, r, fill);
    DrawHalfCircleD2D(target, brush.get(), x + w - r, y, x + w - r, y + h, r, fill);
  }
  if (fill) {
    CxRect middle(x + r, y, x + w - r, y + h);
    FillRectD2D(g, &middle, colour, 0);
  } else {
    DrawLineD2D(g, colour, x + r - 1, y, x + w - r + 1, y, pen);
    DrawLineD2D(g, colour, x + r - 1, y + h, x + w - r + 1, y + h, pen);
  }
}

void DrawRectD2D(CxGraphics& g, CxRect rect, const Gdiplus::Color& colour, int corner, int pen) {
  ID2D1RenderTarget* target = RenderTarget(g);
  if (!target || colour.GetA() == 0) return;
  ScopedBrush brush(target, colour);
  if (corner != 0) {
    target->DrawRoundedRectangle(D2D1::RoundedRect(ToRectF(rect), corner + 1.0f, corner + 1.0f),
                                 brush.get(), static_cast<float>(pen));
    return;
  }
  // A stroke is centred on its edge, so antialiasing would spread a one-pixel outline at whole
  // coordinates over two half-covered rows.
  CxAntialiasGuard aliased(target);
  target->DrawRectangle(ToRectF(rect), brush.get(), static_cast<float>(pen));
}

void FillRectD2D(CxGraphics& g, const CxRect* rect, const Gdiplus::Color& colour, int radius) {
  ID2D1RenderTarget* target = RenderTarget(g);
  if (!target || !rect) return;
  ScopedBrush brush(target, colour);
  if (radius != 0)
    target->FillRoundedRectangle(D2D1::RoundedRect(ToRectF(*rect), radius, radius), brush.get());
  else
    target->FillRectangle(ToRectF(*rect), brush.get());
}

void DrawLineD2D(CxGraphics& g, const Gdiplus::Color& colour, int x1, int y1, int x2, int y2,
                 float width) {
  ID2D1RenderTarget* target = RenderTarget(g);
  if (!target) return;
  ScopedBrush brush(target, colour);
  const bool axis_parallel = x1 == x2 || y1 == y2;
  CxAntialiasGuard aliased(axis_parallel ? target : nullptr);
  target->DrawLine(D2D1::Point2F(x1, y1), D2D1::Point2F(x2, y2), brush.get(), width);
}

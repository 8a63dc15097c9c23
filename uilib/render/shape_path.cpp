/*
 * Builds outlines for simple shapes, paints them, and measures text by its outline. BuildShapePath
 * adds a figure to the caller's path, which FillOrStrokePath can then fill or stroke.
 * DrawRoundRectPieces instead hands a rounded frame to a callback in separate parts, so that
 * curves and straight edges can be smoothed differently.
 */
#include "uilib/render/shape_path.h"

#include "uilib/render/cx_graphics.h"

#include <algorithm>

void BuildShapePath(Gdiplus::GraphicsPath& path, const CxRect* rect, int kind, int corner, int pen,
                    float start, float sweep) {
  if (!rect) return;
  const int left = rect->left, top = rect->top;
  const int w = rect->Width(), h = rect->Height();
  const int d = pen >= 1 ? pen : 1;
  switch (kind) {
    case kShapeCapsule: {
      const int a = corner != 0 ? corner : h;
      // The far side is pulled in by the pen width so that the stroke has room. For 100 by 20 with
      // pen 2 and no corner, the arcs are 20 wide and 18 high, at 0 and at 100 - 2 - 20 = 78. The
      // path joins them with straight lines.
      path.AddArc(left, top, a, h - pen, 90, 180);
      path.AddArc(left + w - pen - a, top, a, h - pen, 270, 180);
      path.CloseFigure();
      break;
    }
    case kShapeRoundRect: {
      // `corner` is the side of the arc's box, so the radius is half of it; 0 means a fifth of the
      // shorter side.
      const int a = corner != 0 ? corner : std::min(w, h) / 5;
      path.AddArc(left, top, a, a, 180, 90);
      path.AddArc(left + w - pen - a, top, a, a, 270, 90);
      path.AddArc(left + w - pen - a, top + h - pen - a, a, a, 0, 90);
      path.AddArc(left, top + h - pen - a, a, a, 90, 90);
      path.CloseFigure();
      break;
    }
    case kShapeEllipse:
      // A sweep of 0 stands for the whole ellipse.
      if (sweep == 0)
        path.AddEllipse(left, top, w - d, h - d);
      else
        path.AddArc(left, top, w - d, h - d, start, sweep);
      break;
    case kShapePie:
      path.AddPie(left, top, w - d, h - d, start, sweep);
      break;
    default:
      break;
  }
}

void FillOrStrokePath(Gdiplus::Graphics& g, Gdiplus::GraphicsPath& path,
                      const Gdiplus::Color& colour, int pen, bool fill) {
  // A stroke needs a width, so a pen of 0 or less fills even when `fill` is false.
  if (fill || pen <= 0) {
    Gdiplus::SolidBrush brush(colour);
    g.FillPath(&brush, &path);
  } else {
    Gdiplus::Pen p(colour, static_cast<Gdiplus::REAL>(pen));
    g.DrawPath(&p, &path);
  }
}

// Calls back for four arcs, then four lines. Each path exists only during its call, so the
// callback must draw it at once and not keep it.
void DrawRoundRectPieces(Gdiplus::Graphics& g, const CxRect* rect, int kind, int corner, int pen,
                         const PathPieceCallback& callback) {
  if (!rect || kind != kShapeRoundRect || !callback) return;
  const float x = rect->left, y = rect->top;
  const int w = rect->Width() - pen, h = rect->Height() - pen;
  const int box = corner != 0 ? corner : std::min(rect->Width(), rect->Height()) / 5;
  const int half = box / 2;
  // Built from the halved value so that arcs and lines meet: a corner of 5 gives half 2 and arcs
  // of 4, not 5.
  const float arc = 2.0f * half;
  {
    CxSmoothingGuard smooth(g, Gdiplus::SmoothingModeHighQuality);
    const float boxes[4][3] = {
        {x, y, 180}, {x + w - arc, y, 270}, {x + w - arc, y + h - arc, 0}, {x, y + h - arc, 90}};
    for (const auto& b : boxes) {
      Gdiplus::GraphicsPath path;
      path.AddArc(b[0], b[1], arc, arc, b[2], 90);
      callback(path, EM_PATH_ARC);
    }
  }
  CxSmoothingGuard crisp(g, Gdiplus::SmoothingModeDefault);
  const float lines[4][4] = {{x + half, y + 1, x + w - half, y + 1},
                             {x + half, y + h + 1, x + w - half, y + h + 1},
                             {x, y + half, x, y + h - half},
                             {x + w + 1, y + half, x + w + 1, y + h - half}};
  for (const auto& l : lines) {
    Gdiplus::GraphicsPath path;
    path.AddLine(l[0], l[1], l[2], l[3]);
    callback(path, EM_PATH_LINE);
  }
}

// Gives the size of the drawn outlines, not of the text's layout box: spaces have no outline, so
// text of spaces alone measures 0.
Gdiplus::SizeF MeasureStringPath(const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                                 const std::wstring& text) {
  Gdiplus::FontFamily family;
  font.GetFamily(&family);
  Gdiplus::GraphicsPath path;
  path.AddString(text, -1, &family, font.GetStyle(), font.GetSize(), Gdiplus::PointF(0, 0), format);
  Gdiplus::RectF bounds;
  path.GetBounds(&bounds);
  return Gdiplus::SizeF(bounds.Width, bounds.Height);
}

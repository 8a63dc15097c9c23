/*
 * Works out background rectangles from margins and fills areas with a colour, skipping fully
 * transparent ones.
 */
#include "uilib/controls/state_paint.h"

#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"

namespace {

bool HasAlpha(Gdiplus::ARGB color) { return (color >> 24) != 0; }

}  // namespace

CxRect BkRectWithMargins(const CxRect& r, const CxRect& m) {
  if (m.IsNull()) return r;
  CxRect result;
  // A negative left or top counts from the far edge, and a positive right or bottom is measured
  // from the near edge of r. With r from 0 to 100, left 10 and right 30 give 10 to 30, while left
  // -20 and right 0 give 80 to 100.
  result.left = (m.left < 0 ? r.right : r.left) + m.left;
  result.top = (m.top < 0 ? r.bottom : r.top) + m.top;
  result.right = m.right > 0 ? r.left + m.right : m.right < 0 ? r.right + m.right : r.right;
  result.bottom = m.bottom > 0 ? r.top + m.bottom : m.bottom < 0 ? r.bottom + m.bottom : r.bottom;
  result.scaled = r.scaled;
  return result;
}

void FillShape(CxGraphics* graphics, const CxRect& rect, Gdiplus::ARGB color) {
  if (graphics == nullptr || !HasAlpha(color)) return;
  Gdiplus::Color colour(color);
  FillRectColor(*graphics, &rect, &colour);
}

void FillRectRegion(Gdiplus::Graphics* graphics, const RECT& rect, Gdiplus::ARGB color) {
  if (graphics == nullptr || !HasAlpha(color)) return;
  Gdiplus::Region region(
      Gdiplus::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  graphics->FillRegion(&brush, &region);
}

/*
 * Works out a control's background rect from anchored margins and fills or draws into a rect,
 * choosing the image routine by mode number.
 */
#include "uilib/windows/state_paint.h"

#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"
#include "uilib/render/image_blits.h"

namespace {

// The top byte is the alpha, so 0x00FF0000 counts as nothing to draw.
bool HasAlpha(Gdiplus::ARGB color) { return (color >> 24) != 0; }

}  // namespace

CxRect BkRectWithMargins(const CxRect& r, const CxRect& m) {
  if (m.IsNull()) return r;
  CxRect result;
  // With r from 0 to 100, a left margin of 5 gives 5 and one of -20 gives 80, measured from the
  // right edge.
  result.left = (m.left < 0 ? r.right : r.left) + m.left;
  result.top = (m.top < 0 ? r.bottom : r.top) + m.top;
  // With r from 0 to 100, a right margin of 30 gives 30, -10 gives 90 and 0 keeps 100.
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

void DrawImageByMode(CxGraphics& g, const CxRect& rect, CxImg* img, const CxRect* insets,
                     int mode) {
  switch (mode) {
    case 2:
      DrawImageStretch(g, rect.left, rect.top, rect.right, rect.bottom, img);
      break;
    case 3:
      DrawImageTileH(g, rect.left, rect.top, rect.right, rect.bottom, img);
      break;
    case 4:
    case 5:
    case 6:
      // The mode goes along because three modes share this call.
      DrawImageNineGrid(g, rect, img, insets, mode, nullptr);
      break;
    case 8:
      DrawImageCentered(g, rect.left, rect.top, rect.right, rect.bottom, img);
      break;
    case 9:
    case 10:
      // The subtraction turns mode 9 into 0 and mode 10 into 1.
      DrawImageThreeSliceH(g, rect.left, rect.top, rect.right, rect.bottom, img, mode - 9);
      break;
    case 11:
      DrawImageCenterTiled(g, rect, img);
      break;
    default:
      break;
  }
}

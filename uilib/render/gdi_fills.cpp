/*
 * Fills rectangles with plain GDI, going through a memory bitmap and AlphaBlend only when the
 * alpha is below 255.
 */
#include "uilib/render/gdi_fills.h"

#include "platform/gfx/gdi_dc.h"

void FillSolidRect(HDC dc, RECT rect, COLORREF colour) {
  // ETO_OPAQUE paints the rectangle in the background colour while no characters are drawn, so the
  // colour must be set first.
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void FillRectAlpha(HDC dc, RECT source, RECT destination, COLORREF colour, uint8_t alpha) {
  if (alpha == 255) {
    FillSolidRect(dc, destination, colour);
    return;
  }
  // Only the size of `source` counts, not its position.
  const int width = source.right - source.left, height = source.bottom - source.top;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  FillSolidRect(memory, RECT{0, 0, width, height}, colour);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
  AlphaBlend(dc, destination.left, destination.top, destination.right - destination.left,
             destination.bottom - destination.top, memory, 0, 0, width, height, blend);
  // The bitmap must be selected out before it can be deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

void FillRectAlphaColor(HDC dc, RECT rect, const Gdiplus::Color& colour) {
  FillRectAlpha(dc, rect, rect, RGB(colour.GetR(), colour.GetG(), colour.GetB()), colour.GetA());
}

/*
 * Draws a captioned tile in the colour of its control state and turns mouse messages into state
 * changes, each followed by an Invalidate so that a later Paint shows it. A press makes the tile
 * pressed, and only a release from pressed counts as a click. A disabled tile ignores the press.
 */
#include "tests/uilib/controls/demo/demo_tile.h"

#include "platform/gfx/draw_text_flags.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/plain_text.h"

DemoTile::DemoTile(std::wstring caption) : caption_(std::move(caption)) {
  SetBkColors(0xFFE8ECF2, 0xFFC9DBF5, 0xFF8FB3E8, 0xFFD0D0D0);
  SetSelectedBkColor(0xFFF2D08F);
  SetBorderColor(0xFF6D7B8F, true);
}

void DemoTile::PlaceAt(int left, int top, int right, int bottom) {
  const CxRect pos(left, top, right, bottom, true);
  SetPos(&pos, false);
}

int DemoTile::Paint(CxGraphics* g, const CxRect& paintRect, const RECT&, CxSize* size) {
  // A caller that passes a size gets no drawing, and the call is not counted as a paint.
  if (size != nullptr || g == nullptr) return 0;
  CxRect rect = *CalcLayout(&paintRect);
  PaintStateBk(g, rect, GetState());
  PaintBorder(g, rect);
  if (!caption_.empty()) {
    g->SetTextColor(GetState() == kStateDisabled ? Gdiplus::Color(255, 130, 130, 130)
                                                 : Gdiplus::Color(255, 24, 24, 24));
    DrawPlainText(*g, nullptr, nullptr, rect, caption_.c_str(), nullptr,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, nullptr);
  }
  ++paints_;
  if (GetState() == kStateHover) ++hover_paints_;
  return 0;
}

int DemoTile::OnMouseMove(WPARAM, LPARAM, int*) {
  // Only a normal tile turns to hover, so moves leave a pressed or disabled one as it is.
  if (GetState() == kStateNormal) {
    SetHover(true);
    Invalidate();
  }
  return 0;
}

int DemoTile::OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) {
  const int result = CxAncestor::OnMouseLeave(wParam, lParam, handled);
  Invalidate();
  return result;
}

int DemoTile::OnLButtonDown(WPARAM, LPARAM, int*) {
  if (GetState() == kStateDisabled) return 0;
  const int pressed = kStatePressed;
  SetState(&pressed);
  Invalidate();
  return 1;
}

int DemoTile::OnLButtonUp(WPARAM, LPARAM, int*) {
  if (GetState() != kStatePressed) return 0;
  const int hover = kStateHover;
  SetState(&hover);
  Invalidate();
  ++clicks_;
  // Runs last, so the callback already sees the hover state and the new click count.
  if (on_click) on_click();
  return 1;
}

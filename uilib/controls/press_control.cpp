#include "uilib/controls/press_control.h"

#include <algorithm>

#include "platform/gfx/gdiplus.h"
#include "platform/gfx/gdiplus_text.h"
#include "uilib/base/bus_registry.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/wnd_core.h"
#include "uilib/render/clip_guard.h"
#include "uilib/render/cx_graphics.h"

POINT PointOfLParam(LPARAM lParam) {
  return POINT{static_cast<int16_t>(lParam & 0xFFFF),
               static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

int CxPressControl::OnLButtonDown(WPARAM, LPARAM, int*) {
  if (!IsEnabled()) return 0;
  pressed_ = true;
  const int pressed = kStatePressed;
  SetState(&pressed);
  BusEmit(this, "id/lbutton/down/s");
  Invalidate();
  return 0;
}

int CxPressControl::OnLButtonUp(WPARAM, LPARAM lParam, int*) {
  const bool wasPressed = pressed_;
  pressed_ = false;
  if (!IsEnabled()) return 0;
  const POINT point = PointOfLParam(lParam);
  const bool over = HitTest(&point, false) == this;
  const int state = over ? kStateHover : kStateNormal;
  SetState(&state);
  Invalidate();
  if (!wasPressed || !over) return 0;
  return BusEmit(this, "id/lbutton/up/s") ? 1 : 0;
}

int CxPressControl::OnRButtonUp(WPARAM, LPARAM, int*) {
  if (IsEnabled()) BusEmit(this, "id/rbutton/up/s");
  return 0;
}

int CxPressControl::OnMouseMove(WPARAM, LPARAM, int*) {
  if (IsEnabled() && GetState() == kStateNormal) SetHover(true);
  return 0;
}

int CxPressControl::OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) {
  if (IsEnabled()) BusEmit(this, "id/mouse/hover/s");
  return CxAncestor::OnMouseHover(wParam, lParam, handled);
}

int CxPressControl::OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) {
  pressed_ = false;
  const int result = CxAncestor::OnMouseLeave(wParam, lParam, handled);
  Invalidate();
  return result;
}

void CxPressControl::SetText(const std::wstring& text, bool) {
  text_ = text;
  Invalidate();
}

void CxPressControl::SetTextRect(CxRect insets, bool scale) {
  if (scale) {
    insets = CxRect(ScaleByDpi(insets.left), ScaleByDpi(insets.top), ScaleByDpi(insets.right),
                    ScaleByDpi(insets.bottom), true);
  }
  textInsets_ = insets;
}

void CxPressControl::SetTextColors(const StStateColors& colors) {
  textColors_[0] = colors.normal;
  textColors_[1] = colors.hover;
  textColors_[2] = colors.pressed;
  textColors_[3] = colors.disabled;
}

int CxPressControl::Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
                          CxSize* size) {
  if (size != nullptr || graphics == nullptr || !IsVisible()) return 0;
  const CxRect rect = *CalcLayout(&paintRect);
  CxRect paint;
  if (wndCore_ != nullptr && !wndCore_->ClipRect(rect, &paint, wndCore_->IsLayered())) return 0;
  if (wndCore_ == nullptr) paint = rect;
  paint = CxRect(std::max(paint.left, dirty.left), std::max(paint.top, dirty.top),
                 std::min(paint.right, dirty.right), std::min(paint.bottom, dirty.bottom), true);
  if (paint.right <= paint.left || paint.bottom <= paint.top) return 0;
  CxClipGuard guard(*graphics);
  ClipToShape(paint.ToRect(), rect.ToRect(), 0, 0, guard, false);
  PaintFace(graphics, paint);
  PaintBorder(graphics, rect);
  return 0;
}

void CxPressControl::PaintFace(CxGraphics* graphics, const CxRect&) {
  const int state = GetState();
  PaintStateBk(graphics, *GetRect(), state);
  PaintStateImage(graphics, state);
  if (text_.empty()) return;
  const CxRect& rect = *GetRect();
  const Gdiplus::RectF box(
      static_cast<float>(rect.left + textInsets_.left),
      static_cast<float>(rect.top + textInsets_.top),
      static_cast<float>(rect.Width() - textInsets_.left - textInsets_.right),
      static_cast<float>(rect.Height() - textInsets_.top - textInsets_.bottom));
  if (box.Width <= 0 || box.Height <= 0) return;
  Gdiplus::Font font(graphics->GetDC(), &font_);
  Gdiplus::StringFormat format;
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  const ARGB colour = textColors_[state >= 0 && state < 4 ? state : 0];
  Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  Gdiplus::DrawString(graphics, text_.c_str(), -1, &font, box, &format, &brush);
}

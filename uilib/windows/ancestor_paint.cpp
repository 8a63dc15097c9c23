/*
 * Stores a control's background colours, images and margins and paints them for a given state. A
 * focused or selected control takes the selected colour or image, where one is set, ahead of the
 * one for its state, and a state without a loaded image falls back to the normal one. Colour and
 * image share the rectangle of GetBkRect, while the border follows the caller's, so margins do not
 * move it.
 */
#include "platform/gfx/gdiplus.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/state_paint.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"
#include "uilib/render/image_slots.h"
#include "uilib/render/img.h"

namespace {

bool HasAlpha(ARGB color) { return (color >> 24) != 0; }

}  // namespace

void CxAncestor::SetBkColors(ARGB normal, ARGB hover, ARGB pressed, ARGB disabled) {
  bkColors_[kStateNormal] = normal;
  bkColors_[kStateHover] = hover;
  bkColors_[kStatePressed] = pressed;
  bkColors_[kStateDisabled] = disabled;
  RepaintIfVisible();
}

void CxAncestor::SetBkImages(int id0, const std::wstring& type0, int id1, const std::wstring& type1,
                             int id2, const std::wstring& type2, int id3,
                             const std::wstring& type3) {
  const int ids[4] = {id0, id1, id2, id3};
  const std::wstring* types[4] = {&type0, &type1, &type2, &type3};
  for (int state = 0; state < 4; ++state) {
    if (ids[state] == -1) {
      StateImageSlotFree(&stateImages_[state]);
      continue;
    }
    CxImg* img = StateImageSlotLoadResource(&stateImages_[state], ids[state], *types[state]);
    // Every new frame of an animated image repaints the control.
    if (img != nullptr) img->StartAnimation(this);
  }
  RepaintIfVisible();
}

// Covers slots 0 to 3; the selected image in slot 4 keeps its alpha.
void CxAncestor::SetBkImageAlpha(float a0, float a1, float a2, float a3) {
  const float alphas[4] = {a0, a1, a2, a3};
  for (int state = 0; state < 4; ++state)
    StateImageSlotSetAlpha(&stateImages_[state], alphas[state]);
  RepaintIfVisible();
}

// Scaled once here, so callers pass unscaled values; passing scaled ones would scale them twice.
void CxAncestor::SetBkMargins(CxRect margins) {
  bkMargins_ = CxRect(ScaleByDpi(margins.left), ScaleByDpi(margins.top), ScaleByDpi(margins.right),
                      ScaleByDpi(margins.bottom), true);
}

CxRect CxAncestor::GetBkRect() { return BkRectWithMargins(*GetRect(), bkMargins_); }

void CxAncestor::PaintStateBk(CxGraphics* graphics, const CxRect&, int state) {
  // This outranks even the disabled state: a focused control in state 3 with selected colour
  // 0xFF336699 paints that colour. With 0x00336699 the alpha is 0, so bkColors_[3] is used.
  if ((focused_ || selected_) && HasAlpha(selectedBkColor_)) state = kStateSelected;
  ARGB color;
  if (state >= kStateNormal && state <= kStateDisabled) {
    color = bkColors_[state];
  } else if (state == kStateSelected) {
    color = HasAlpha(selectedBkColor_) ? selectedBkColor_ : bkColors_[kStateNormal];
  } else {
    return;
  }
  FillShape(graphics, GetBkRect(), color);
}

void CxAncestor::PaintStateImage(CxGraphics* graphics, int state) {
  if (graphics == nullptr) return;
  CxStateImage* chosen = stateImages_[kStateNormal];
  // An occupied selected slot is final: if its image is not loaded, nothing is drawn. The other
  // branch keeps the normal image instead, so state 2 with an empty slot 2 draws slot 0.
  if ((focused_ || selected_) && stateImages_[kStateSelected] != nullptr) {
    chosen = stateImages_[kStateSelected];
  } else if (state >= 0 && state <= kStateSelected && stateImages_[state] != nullptr &&
             stateImages_[state]->image() != nullptr && stateImages_[state]->image()->IsLoaded()) {
    chosen = stateImages_[state];
  }
  if (chosen == nullptr || chosen->image() == nullptr || !chosen->image()->IsLoaded()) return;
  DrawImageByMode(*graphics, GetBkRect(), chosen->image(), &chosen->insets(), imageMode_);
}

void CxAncestor::PaintBorder(CxGraphics* graphics, const CxRect& rect) {
  if (graphics == nullptr) return;
  DrawRectBorder(*graphics, rect.ToRect(), Gdiplus::Color(borderColor_), 0, 1, borderAntiAlias_);
}

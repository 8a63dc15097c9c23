/*
 * Arranges a tab's children as a row and sizes the tab from them where its flags ask for it.
 * Changes of rectangle, height queries and automatic sizing all go through Arrange, which hands
 * the children, mode and gap to ArrangeRow.
 */
#include "uilib/controls/tab.h"

#include <algorithm>

#include "uilib/base/dpi.h"

void CxTab::SetGap(int value) { gap_ = ScaleByDpi(value); }

void CxTab::Arrange(const CxRect& rect, CxRect* out, bool apply) {
  StRowArrangement arrangement;
  arrangement.mode = mode_;
  arrangement.gap = gap_;
  arrangement.row = this;
  for (int i = 0; i < GetChildCount(); ++i) arrangement.children.push_back(GetChild(i));
  ArrangeRow(arrangement, rect, out, apply);
}

void CxTab::SetRect(const CxRect* rect, bool scale) {
  // Both conditions are read before the base call, which replaces the rectangle compared here and
  // may alter the pending state.
  const bool changed = rect == nullptr || !rect->SameEdges(*GetRect());
  const bool pending = NeedLayout();
  CxListItem::SetRect(rect, scale);
  if (changed || pending) Arrange(*GetRect(), nullptr, false);
}

int CxTab::CalcContentHeight(const CxRect& rect) {
  if ((GetFlags() & (kRowHeightFromContent | kRowWidthFromContent)) == 0) {
    return GetRect()->Height();
  }
  CxRect out;
  Arrange(rect, &out, false);
  return out.Height();
}

int CxTab::GetContentHeight() { return CalcContentHeight(*GetRect()); }

void CxTab::CalcAutoSize(const CxRect* available, CxRect* result, bool apply) {
  if (available == nullptr || result == nullptr) return;
  const uint32_t flags = GetFlags();
  const CxRect& current = *GetRect();
  if ((flags & (kRowHeightFromContent | kRowWidthFromContent)) == 0) {
    const int w = std::max(current.Width(), GetFixedSize()->cx);
    const int h = std::max(current.Height(), GetFixedSize()->cy);
    *result = CxRect(available->left, available->top, available->left + w, available->top + h,
                     available->IsScaled());
    return;
  }
  const CxSize min = *GetMinSize();
  Arrange(*available, result, apply);
  // A side that does not follow the content goes back to its current length. The minimum is
  // applied after that, so it holds for both kinds of side.
  if ((flags & kRowHeightFromContent) == 0) result->bottom = result->top + current.Height();
  if ((flags & kRowWidthFromContent) == 0) result->right = result->left + current.Width();
  if (result->Width() < min.cx) result->right = result->left + min.cx;
  if (result->Height() < min.cy) result->bottom = result->top + min.cy;
  if (apply) CxTab::SetRect(result, false);
}

CxRect* CxBubbleCtrl::CalcLayout(const CxRect* parentRect) {
  if (parentRect != nullptr) {
    CxRect rect;
    LayoutControlRect(this, parentRect, &rect, true);
    CxTab::SetRect(&rect, false);
    // Cleared only after SetRect, which reads the pending state: clearing it earlier would skip a
    // due arrangement whenever the edges had not changed.
    SetNeedLayout(false, false);
  }
  return GetRect();
}

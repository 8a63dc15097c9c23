/*
 * Sizes, places and paints the rows of the list together with its two scroll bars. A new rect or a
 * pending layout sends SetRect into LayoutItems, which measures the items, lets UpdateScrollBars
 * decide on the bars from the totals, and then gives each measured item a fixed size and an
 * offset. Paint draws from visibleFirst_, the index LayoutItems leaves behind, and stops at the
 * first item below the view. The order measure, bars, offsets matters, because each step uses the
 * result of the one before.
 */
#include <algorithm>
#include <memory>

#include "uilib/base/dpi.h"
#include "uilib/controls/list_view.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/render/clip_guard.h"

namespace {

bool SameRect(const CxRect& a, const CxRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void CxListView::SetRect(const CxRect* rect, bool scale) {
  // The flag and a copy of the rect are taken before the base call, since GetRect points at the
  // live rect and would otherwise be compared with itself.
  const bool pending = NeedLayout();
  const CxRect before = *GetRect();
  CxAncestor::SetRect(rect, scale);
  if (pending || !SameRect(before, *GetRect())) LayoutItems();
}

CxRect* CxListView::GetLayoutRect(const CxRect* parentRect) {
  if (NeedLayout()) {
    CalcLayout(parentRect);
    for (CxAncestor* item : items_) {
      if (item->IsVisible()) item->GetLayoutRect(parentRect);
    }
  }
  return GetRect();
}

void CxListView::SetNeedLayout(bool value, bool quiet) {
  if (value == NeedLayout()) return;
  std::unique_ptr<CxInvalidateBatch> batch;
  if (!quiet && wndCore_ != nullptr) batch = std::make_unique<CxInvalidateBatch>(wndCore_);
  CxAncestor::SetNeedLayout(value, quiet);
  // Only setting the flag spreads to the visible items and the bars; clearing it stops at the
  // list.
  if (!NeedLayout()) return;
  for (CxAncestor* item : items_) {
    if (item->IsVisible()) item->SetNeedLayout(value, quiet);
  }
  vbar_->SetNeedLayout(value, quiet);
  hbar_->SetNeedLayout(value, quiet);
}

// Adds up the heights of the visible, unplaced items, measuring each where the previous one ended.
// The bars count as the last layout left them, because UpdateScrollBars needs these totals before
// it can decide anew.
void CxListView::MeasureItems(CxListVisibleRows* rows, int* contentWidth, int* contentHeight) {
  const int bar = ScaleByDpi(barWidth_);
  CxRect m = *GetRect();
  if (vbar_->GetVisible()) {
    m.right -= bar;
    m.top -= vbar_->GetScrollPos();
  }
  if (hbar_->GetVisible()) m.bottom -= bar;
  const int startTop = m.top;
  for (CxAncestor* item : items_) {
    if (!item->GetVisible() || item->IsPlaced()) continue;
    m.top = startTop + *contentHeight;
    CxRect result;
    item->CalcAutoSize(&m, &result, true);
    *contentHeight += result.Height();
    if ((item->GetFlags() & 1) != 0) {
      int& natural = naturalWidths_[item];
      // The first non-zero width is kept for good: LayoutItems later fixes the item to the list's
      // width, which would hide its own. Zero means not measured yet.
      if (natural == 0) natural = result.Width();
      *contentWidth = std::max(*contentWidth, natural);
    }
    rows->rows.emplace_back(item, result.Height());
  }
}

void CxListView::ShowScrollBar(CxScroll* bar, bool show) {
  if (bar->GetVisible() == show) return;
  if (show) {
    bar->SetScrollOwner(this);
    bar->SetOwnerWindow(GetOwnerHwnd(), wndCore_);
  }
  bar->SetVisible(show);
}

// Each bar takes room from the other, so both directions are tested together. With w and h 100,
// bar 10, cw 95 and ch 150, the vertical bar is needed and leaves 90 across, so the horizontal one
// is shown too. Without the vertical flag the same sizes meet neither horizontal branch, and that
// bar keeps its state.
void CxListView::UpdateScrollBars(int cw, int ch) {
  if ((scrollFlags_ & (kListScrollHorizontal | kListScrollVertical)) == 0) return;
  const CxRect& rect = *GetRect();
  const int w = rect.Width();
  const int h = rect.Height();
  const int bar = ScaleByDpi(barWidth_);
  const bool flagH = (scrollFlags_ & kListScrollHorizontal) != 0;
  const bool flagV = (scrollFlags_ & kListScrollVertical) != 0;
  const bool wasH = hbar_->GetVisible();
  const bool wasV = vbar_->GetVisible();
  if (flagH && (cw > w || (ch > h && flagV && cw > w - bar))) {
    ShowScrollBar(hbar_, true);
  } else if (cw <= w - bar || (cw <= w && ch <= h) || !flagH) {
    ShowScrollBar(hbar_, false);
  }
  if (flagV && (ch > h || (cw > w && flagH && ch > h - bar))) {
    ShowScrollBar(vbar_, true);
  } else if (ch <= h - bar || (ch <= h && cw <= w) || !flagV) {
    ShowScrollBar(vbar_, false);
  }
  const bool showH = hbar_->GetVisible();
  const bool showV = vbar_->GetVisible();
  if (showH != wasH || showV != wasV) {
    // Negative values count back from the far edge. With bar 10 and both shown, each bar stops 10
    // short of the corner where they would overlap.
    const CxRect hpos(0, -bar, -(showV ? bar : 0), 0);
    hbar_->SetPos(&hpos, false);
    hbar_->SetAlign(kAlignStretchRight | kAlignStretchBottom);
    const CxRect vpos(-bar, 0, 0, -(showH ? bar : 0));
    vbar_->SetPos(&vpos, false);
    vbar_->SetAlign(showH ? kAlignStretchRight : kAlignStretchRight | kAlignStretchBottom);
    hbar_->SetNeedLayout(true, true);
    vbar_->SetNeedLayout(true, true);
    hbar_->CalcLayout(&rect);
    vbar_->CalcLayout(&rect);
  }
  // The other bar covers part of the view, so the range grows by its thickness: ch 150 with a bar
  // of 10 gives 160.
  if (showV) vbar_->SetRange(0, ch + (showH ? bar : 0));
  if (showH) hbar_->SetRange(0, cw + (showV ? bar : 0));
}

void CxListView::LayoutItems() {
  CxListVisibleRows rows;
  int cw = 0;
  int ch = 0;
  MeasureItems(&rows, &cw, &ch);
  UpdateScrollBars(cw, ch);
  const int bar = ScaleByDpi(barWidth_);
  const CxRect& rect = *GetRect();
  cw = std::max(cw, rect.Width() - (vbar_->GetVisible() ? bar : 0));
  // Read after UpdateScrollBars, which may just have hidden a bar; a hidden bar counts as scrolled
  // to 0.
  const int v = vbar_->GetVisible() ? vbar_->GetScrollPos() : 0;
  const int h = hbar_->GetVisible() ? hbar_->GetScrollPos() : 0;
  int y = -v;
  bool firstFound = false;
  for (const auto& [item, height] : rows.rows) {
    item->SetFixedWidth(cw);
    item->SetFixedHeight(height);
    CxRect offset = *item->GetOffset();
    offset.left = -h;
    offset.top = y;
    item->SetOffset(&offset, false);
    // The next paint places the item from its new offset.
    item->SetNeedLayout(true, true);
    if (y + height <= 0 || y >= rect.Height()) item->ClearRect();
    // The first row whose bottom lies below the top edge. With rows of 20 scrolled by 30, y runs
    // -30, -10, 10, so it is the second. The index refers to items_, not to the rows, which leave
    // out hidden and placed items.
    if (!firstFound && y + height > 0) {
      firstFound = true;
      const int index =
          static_cast<int>(std::find(items_.begin(), items_.end(), item) - items_.begin());
      visibleFirst_ = index;
      if (firstVisible_.Set(index)) {
        SendNotify(kListNotifyFirstVisible, reinterpret_cast<WPARAM>(item), 0);
      }
    }
    y += height;
  }
}

int CxListView::Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
                      CxSize* size) {
  if (!IsVisible() && size == nullptr) return 0;
  if (graphics == nullptr) return 0;
  CxClipGuard guard(*graphics);
  CxRect paint = *GetRect();
  // A non-null size skips clipping, background and border, and is handed down to the items and
  // bars; it also lets a hidden list through.
  if (size == nullptr) {
    const CxRect rect = *CalcLayout(&paintRect);
    paint = rect;
    if (wndCore_ != nullptr && !wndCore_->ClipRect(rect, &paint, wndCore_->IsLayered())) return 0;
    paint = paint.Intersect(CxRect(dirty, true));
    if (!paint.HasArea()) return 0;
    ClipToShape(paint.ToRect(), rect.ToRect(), 0, 0, guard, false);
    PaintStateImage(graphics, GetState());
    PaintStateBk(graphics, rect, kStateNormal);
  }
  const int bar = ScaleByDpi(barWidth_);
  CxRect inner = *GetRect();
  if (vbar_->GetVisible()) inner.right -= bar;
  if (hbar_->GetVisible()) inner.bottom -= bar;
  const CxRect itemClip = inner.Intersect(paint);
  const RECT clip = itemClip.ToRect();
  for (int index = visibleFirst_; index >= 0 && index < GetItemCount(); ++index) {
    CxAncestor* item = items_[index];
    if (item->IsVisible()) {
      const int shift = slides_.empty() ? 0 : SlideShiftOf(item);
      if (shift != 0) {
        CxRect shifted = inner;
        shifted.left += shift;
        shifted.right += shift;
        // Marked before painting so the item is placed in the shifted rect, and again afterwards
        // so the next paint does not keep the shifted place.
        item->SetNeedLayout(true, true);
        item->Paint(graphics, shifted, clip, size);
        item->SetNeedLayout(true, true);
      } else {
        item->Paint(graphics, inner, clip, size);
      }
    }
    // Read after the item's Paint, which may have just placed it. Items ending above the view are
    // passed over, and the first one starting below it ends the loop.
    const CxRect& r = *item->GetRect();
    if (r.bottom >= inner.top) {
      if (inner.bottom < r.top) break;
      visibleLast_ = index;
    }
  }
  if (vbar_->GetVisible()) vbar_->Paint(graphics, *GetRect(), paint.ToRect(), size);
  if (hbar_->GetVisible()) hbar_->Paint(graphics, *GetRect(), paint.ToRect(), size);
  if (size == nullptr) PaintBorder(graphics, *GetRect());
  return 0;
}

/*
 * Keeps a control's placement inputs and turns them into a rect inside its parent. SetPos and
 * SetAlign mark the layout pending; CalcLayout later runs LayoutControlRect if a layout is due,
 * stores the result and clears the mark. Until then GetRect, GetWidth and GetHeight answer from
 * the previous layout. Parent links carry repaint and layout requests upwards and visibility
 * downwards.
 */
#include "uilib/windows/ctrl_position.h"

#include <algorithm>

#include "uilib/base/dpi.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/wnd_core.h"

namespace {

// A rect as the setters store it: scaled edges and the flag set when asked, else unchanged.
CxRect Scaled(const CxRect& rect, bool scale) {
  if (!scale) return rect;
  return CxRect(ScaleByDpi(rect.left), ScaleByDpi(rect.top), ScaleByDpi(rect.right),
                ScaleByDpi(rect.bottom), true);
}

CxSize Scaled(const CxSize& size, bool scale) {
  // Unlike a rect, a size carries no scaled flag, so nothing in the result tells whether it was
  // converted.
  if (!scale) return size;
  return CxSize(ScaleByDpi(size.cx), ScaleByDpi(size.cy));
}

}  // namespace

bool IsPositionPlaced(const CxRect& position, uint32_t align) {
  // Right and bottom do not count: a position of 0, 0, 50, 20 without centring is not placed,
  // while 0, 5, 50, 20 is.
  return position.left != 0 || position.top != 0 || (align & (kAlignCenterH | kAlignCenterV));
}

void CxCtrlPosition::UpdatePlaced() { placed_ = IsPositionPlaced(position_, align_) ? 1 : 0; }

// Holds only until UpdatePlaced runs again, which a changed SetPos or any SetAlign causes.
void CxCtrlPosition::SetPlaced(bool placed) { placed_ = placed ? 1 : 0; }

bool CxCtrlPosition::IsPlaced() { return placed_ != 0; }

void CxCtrlPosition::SetPos(const CxRect* rect, bool scale) {
  if (rect == nullptr) return;
  // Compared after scaling: the stored position is in device pixels.
  CxRect position = Scaled(*rect, scale);
  if (position.SameEdges(position_)) return;
  position_ = position;
  UpdatePlaced();
  SetNeedLayout(true, false);
}

CxRect* CxCtrlPosition::GetPos() { return &position_; }

void CxCtrlPosition::SetAlign(uint32_t flags) {
  align_ = flags;
  UpdatePlaced();
  SetNeedLayout(true, false);
}

uint32_t CxCtrlPosition::GetAlign() { return align_; }

void CxCtrlPosition::SetMargin(const CxRect* rect, bool scale) {
  // Stores the value without marking a layout pending, as do the padding and size limit setters;
  // the new value counts from the next layout that something else brings about.
  if (rect != nullptr) margin_ = Scaled(*rect, scale);
}

void CxCtrlPosition::SetPadding(const CxRect* rect, bool scale) {
  if (rect != nullptr) padding_ = Scaled(*rect, scale);
}

void CxCtrlPosition::SetTextInset(const CxRect*, bool) {}

CxRect* CxCtrlPosition::GetMargin() { return &margin_; }

CxRect* CxCtrlPosition::GetPadding() { return &padding_; }

void CxCtrlPosition::SetMaxSize(const CxSize* size, bool scale) {
  if (size != nullptr) maxSize_ = Scaled(*size, scale);
}

CxSize* CxCtrlPosition::GetMaxSize() { return &maxSize_; }

void CxCtrlPosition::SetMinSize(const CxSize* size, bool scale) {
  if (size != nullptr) minSize_ = Scaled(*size, scale);
}

CxSize* CxCtrlPosition::GetMinSize() { return &minSize_; }

void CxCtrlPosition::SetRect(const CxRect* rect, bool scale) {
  if (rect != nullptr) rect_ = Scaled(*rect, scale);
}

CxRect* CxCtrlPosition::GetRect() { return &rect_; }

CxRect* CxCtrlPosition::CalcLayout(const CxRect* parentRect) {
  // While the window core reports a pending layout, the rect is recomputed on each call, even
  // though the own flag is cleared below.
  if (parentRect != nullptr && IsLayoutDue()) {
    CxRect result;
    LayoutControlRect(this, parentRect, &result, false);
    // The result is already in device pixels; scaling it here would apply the DPI factor a second
    // time.
    SetRect(&result, false);
    SetNeedLayout(false, false);
  }
  return &rect_;
}

CxRect* CxCtrlPosition::GetLayoutRect(const CxRect* parentRect) { return CalcLayout(parentRect); }

void CxCtrlPosition::CalcAutoSize(const CxRect* available, CxRect* result, bool apply) {
  if (result == nullptr) return;
  *result = rect_;
  if (!apply || available == nullptr) return;
  // The size is taken from the stored rect, so only the corner moves: a 40 by 20 rect applied to
  // an area starting at 10, 10 becomes 10, 10, 50, 30.
  const int width = rect_.Width();
  const int height = rect_.Height();
  *result = *available;
  result->right = result->left + width;
  result->bottom = result->top + height;
  SetRect(result, false);
}

// The fixed width counts even before the first layout, while the stored rect is still empty; a
// wider stored rect wins over it.
int CxCtrlPosition::GetWidth() { return std::max(rect_.Width(), fixedSize_.cx); }

int CxCtrlPosition::GetHeight() { return std::max(rect_.Height(), fixedSize_.cy); }

CxRect* CxCtrlPosition::GetOffset() { return &offset_; }

void CxCtrlPosition::ClearRect() { rect_.left = rect_.top = rect_.right = rect_.bottom = 0; }

// Taken as device pixels, with no scaling. A width of 0 means not fixed and lets the alignment and
// position decide the right edge.
void CxCtrlPosition::SetFixedWidth(int width) { fixedSize_.cx = width; }

void CxCtrlPosition::SetFixedHeight(int height) { fixedSize_.cy = height; }

void CxCtrlPosition::SetFixedSize(const CxSize* size) {
  if (size != nullptr) fixedSize_ = *size;
}

CxSize* CxCtrlPosition::GetFixedSize() { return &fixedSize_; }

void CxCtrlPosition::SetNeedLayout(bool value, bool quiet) {
  // A repeated request ends here, so several setters in a row repaint the parent at most once
  // until the flag is cleared.
  if ((layoutPending_ != 0) == value) return;
  layoutPending_ = value ? 1 : 0;
  if (!quiet && value && IsVisible()) InvalidateParent();
}

bool CxCtrlPosition::NeedLayout() {
  if (layoutPending_ != 0) return true;
  CxWndCore* core = GetWndCore();
  return core != nullptr && core->IsLayoutPending();
}

void CxCtrlPosition::Invalidate() {}

void CxCtrlPosition::InvalidateParent() {
  if (parent_ != nullptr) parent_->Invalidate();
}

void CxCtrlPosition::RequestParentLayout(bool quiet) {
  if (parent_ != nullptr) {
    parent_->SetNeedLayout(true, quiet);
  } else {
    // Without a parent the control is the top of its tree and takes the request itself.
    SetNeedLayout(true, quiet);
  }
}

void CxCtrlPosition::SetVisible(bool visible) { visible_ = visible ? 1 : 0; }

bool CxCtrlPosition::IsVisible() {
  // Walks up the parent chain, so a hidden ancestor hides the control while its own flag, which
  // GetVisible reports, stays set.
  return visible_ != 0 && (parent_ == nullptr || parent_->IsVisible());
}

bool CxCtrlPosition::GetVisible() { return visible_ != 0; }

void CxCtrlPosition::SetParent(CxAncestor* parent) { parent_ = parent; }

CxAncestor* CxCtrlPosition::GetParent() { return parent_; }

CxWndCore* CxCtrlPosition::GetWndCore() { return nullptr; }

void CxCtrlPosition::SetOffset(const CxRect* offset, bool scale) {
  if (offset == nullptr) return;
  CxRect value = Scaled(*offset, scale);
  if (value.SameEdges(offset_)) return;
  offset_ = value;
  // Quiet, so the parent is marked but not repainted; the caller has to see to the repaint.
  RequestParentLayout(true);
}

bool CxCtrlPosition::IsLayoutDue() {
  if (NeedLayout()) return true;
  // NeedLayout is virtual, so the core is asked here as well in case an override leaves it out.
  CxWndCore* core = GetWndCore();
  return core != nullptr && core->IsLayoutPending();
}

void LayoutControlRect(CxCtrlPosition* record, const CxRect* parentRect, CxRect* out,
                       bool measure) {
  if (record == nullptr || parentRect == nullptr || out == nullptr) return;
  const CxRect& p = record->position_;
  const CxRect& m = record->margin_;
  const CxSize& maxSize = record->maxSize_;
  const CxSize& fixed = record->fixedSize_;
  const uint32_t align = record->align_;

  CxRect base = *parentRect;
  // The offset moves only the left and top of the area. Edges measured from the right or bottom
  // stay put, and a centred control shifts by half the offset.
  base.left += record->offset_.left;
  base.top += record->offset_.top;

  // Starts from the stored rect to carry its scaled flag along; the four edges are all replaced
  // below.
  CxRect result = *record->GetRect();

  // A negative top counts up from the bottom edge: in an area from 0 to 200, -30 gives 170. The
  // top margin is added only to a top that is not negative.
  result.top = p.top >= 0 ? base.top + p.top + m.top : base.bottom + p.top;

  if (align & kAlignCenterH) {
    // The right edge is not known yet, so the width is the one from the last layout or the fixed
    // size. In an area of 300 a width of 100 starts at 100, and the position's left then shifts it
    // further.
    result.left = base.left + (base.Width() - record->GetWidth()) / 2 + p.left + m.left;
  } else if (p.left >= 0) {
    result.left = base.left + p.left + m.left;
  } else {
    result.left = base.right + p.left + m.left;
  }

  // The first rule that applies wins: fixed size, stretch, measured size for 0, then the position.
  // A positive right is a distance from the area's left, not a width; a negative one counts from
  // its right. In an area from 0 to 300, 120 gives 120, and -20 with a right margin of 5 gives
  // 275.
  if (fixed.cx != 0) {
    result.right = result.left + fixed.cx;
  } else if (align & kAlignStretchRight) {
    result.right = base.right - m.right;
  } else if (p.right == 0) {
    CxRect measured;
    record->CalcAutoSize(parentRect, &measured, measure);
    result.right = result.left + measured.Width();
  } else if (p.right > 0) {
    result.right = base.left + p.right;
  } else {
    result.right = base.right + p.right - m.right;
  }

  if (fixed.cy != 0) {
    result.bottom = result.top + fixed.cy;
  } else if (align & kAlignStretchBottom) {
    result.bottom = base.bottom - m.bottom;
  } else if (p.bottom == 0) {
    // Measured after the width is settled, so that a height depending on the width, as with
    // wrapped text, can be found. The 100000 leaves the height practically unlimited.
    CxRect available(result.left, result.top, result.right, result.top + 100000, false);
    available.scaled = result.scaled;
    CxRect measured;
    record->CalcAutoSize(&available, &measured, measure);
    result.bottom = result.top + measured.Height();
  } else if (p.bottom > 0) {
    result.bottom = base.top + p.bottom;
  } else {
    result.bottom = base.bottom + p.bottom;
  }

  // The left and top edges hold and the far edges give way. This comes before the vertical
  // centring, which therefore uses the limited height.
  if (result.Width() > maxSize.cx) result.right = result.left + maxSize.cx;
  if (result.Height() > maxSize.cy) result.bottom = result.top + maxSize.cy;

  if (align & kAlignCenterV) {
    const int height = result.Height();
    // Replaces the top found above, including the position's share in it. In an area from 0 to 200
    // with a top margin of 20 and a height of 60, the top is 20 + (200 - 20 - 60) / 2 = 80 and the
    // bottom 140.
    result.top = base.top + m.top + (base.Height() - m.top - height) / 2;
    result.bottom = result.top + height;
  }
  *out = result;
}

/*
 * Implements a list row: a button that owns child controls and shares its input with them. Button
 * messages first settle which child is under the pointer and offer it the event; what goes
 * unclaimed becomes a row event, posted to the owner window with the row pinned. The order of
 * children_ is also the stacking order, so painting walks it forwards and point searches walk it
 * backwards. hotChild_ only borrows a pointer from that list, so it is cleared when its child is
 * removed or the row is hidden.
 */
#include "uilib/controls/list_item.h"

#include <algorithm>
#include <memory>

#include "uilib/base/delay_delete.h"
#include "uilib/base/posted_items.h"
#include "uilib/controls/child_drag.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/item_message.h"
#include "uilib/windows/mouse_point.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/windows/wnd_messages.h"
#include "uilib/render/clip_guard.h"

CxListItem::CxListItem() { SetUseCursor(false); }

CxListItem::~CxListItem() {
  // Named with its class, so only the base part runs and the children aren't walked by
  // CxListItem::Detach.
  CxAncestor::Detach();
  hotChild_ = nullptr;
  std::vector<CxAncestor*> left;
  // The list is emptied before the first delete, so code run by a child's destructor finds no
  // half-deleted siblings in it.
  left.swap(children_);
  for (CxAncestor* child : left) delete child;
}

// Only unlinks the child; parent, owner window and hotChild_ are left to the caller. Returns false
// for a pointer that isn't listed, which it compares but never follows.
bool CxListItem::TakeOut(CxAncestor* child) {
  auto found = std::find(children_.begin(), children_.end(), child);
  if (found == children_.end()) return false;
  children_.erase(found);
  return true;
}

void CxListItem::DeleteAllChildren() {
  hotChild_ = nullptr;
  // Each child leaves the list before it is detached, and the list is read afresh each round, so
  // no iterator is held across those calls.
  while (!children_.empty()) {
    CxAncestor* child = children_.front();
    children_.erase(children_.begin());
    child->Detach();
    DelayDeleteControl(child);
  }
}

// Gives the child back alive: the caller owns it afterwards. It ends with neither parent nor owner
// window, which is the state MayTakeDropped asks of a control coming from outside the row.
void CxListItem::RemoveChild(CxAncestor* child) {
  if (child == nullptr || std::find(children_.begin(), children_.end(), child) == children_.end())
    return;
  if (hotChild_ == child) hotChild_ = nullptr;
  int handled = 0;
  // The leave is sent while the child still has its window and parent.
  child->OnMouseLeave(0, 0, &handled);
  child->SetOwnerWindow(nullptr, nullptr);
  child->SetParent(nullptr);
  if (wndCore_ != nullptr) wndCore_->ReleaseControl(child);
  TakeOut(child);
  SetNeedLayout(true, false);
}

// Unlike RemoveChild, this ends the child's life, through deferred deletion. A pointer that isn't
// in the list is ignored.
void CxListItem::DeleteChild(CxAncestor* child) {
  if (child == nullptr || !TakeOut(child)) return;
  if (hotChild_ == child) hotChild_ = nullptr;
  child->Detach();
  DelayDeleteControl(child);
  SetNeedLayout(true, false);
}

CxAncestor* CxListItem::GetChild(int index) {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[index];
}

void CxListItem::AddChild(CxAncestor* child, bool append) {
  if (child == nullptr) return;
  // A child added again moves instead of being listed (and later deleted) twice.
  TakeOut(child);
  child->SetParent(this);
  child->SetOwnerWindow(GetOwnerHwnd(), wndCore_);
  if (append) {
    children_.push_back(child);
  } else {
    children_.insert(children_.begin(), child);
  }
  SetNeedLayout(true, false);
}

// Places child just before or after target, which must be a direct child of this row; otherwise
// nothing changes. It doesn't request a layout, so the caller does, as DropChild shows.
void CxListItem::InsertChildAt(CxAncestor* child, CxAncestor* target, bool after) {
  if (child == nullptr || child == target) return;
  if (std::find(children_.begin(), children_.end(), target) == children_.end()) return;
  child->SetOwnerWindow(GetOwnerHwnd(), wndCore_);
  child->SetParent(this);
  TakeOut(child);
  // Looked up after TakeOut because the erase shifts positions. Moving A before C in A, B, C first
  // leaves B, C, with C now at index 1, and gives B, A, C.
  auto at = std::find(children_.begin(), children_.end(), target);
  children_.insert(after ? at + 1 : at, child);
}

// Expects a live, non-null control. One already in this row passes at once, since the drop merely
// reorders it.
bool CxListItem::MayTakeDropped(CxAncestor* dragged) {
  if (std::find(children_.begin(), children_.end(), dragged) != children_.end()) return true;
  // Otherwise only a control taken out of the row for the drag: one nobody holds. The row
  // itself or a control above it would make the row its own descendant.
  if (dragged->GetParent() != nullptr || dragged->GetOwnerHwnd() != nullptr) return false;
  for (CxAncestor* above = this; above != nullptr; above = above->GetParent()) {
    if (above == dragged) return false;
  }
  return true;
}

void CxListItem::DropChild(CxAncestor* dragged, CxAncestor* container, int x, int y) {
  if (dragged == nullptr || container != this || !MayTakeDropped(dragged)) return;
  const POINT point{x, y};
  // Disabled children count as targets too. A point on no child yields the row itself or null, and
  // the control is then appended.
  CxAncestor* target = HitTest(&point, false);
  if (target != nullptr && target != this) {
    InsertChildAt(dragged, target, false);
  } else {
    AddChild(dragged, true);
  }
  SetNeedLayout(true, false);
}

// Returns false on every path, even after a completed drop, so the result doesn't tell whether the
// child was moved.
bool CxListItem::DealDropDrag(void* dataObject, DWORD, int x, int y) {
  const ChildDragNames names = ReadChildDrag(static_cast<IDataObject*>(dataObject));
  // The addresses are compared before anything is used: a pointer no drag of ours keeps live
  // is never followed.
  if (names.container != this || !IsPostedItemPinned(names.dragged)) return false;
  DropChild(static_cast<CxAncestor*>(const_cast<void*>(names.dragged)), this, x, y);
  return false;
}

// The height the row needs, by mode: 1 keeps the set height, 2 and 4 measure text and children,
// and others keep the current rectangle's height. In the measured modes the result is the largest
// of the text, the scaled minimum and the lowest child edge.
int CxListItem::CalcContentHeight(const CxRect& rect) {
  const uint32_t kind = GetFlags();
  if (kind == 1) return GetHeight();
  if (kind != 2 && kind != 4) return GetRect()->Height();
  const CxRect& t = GetTextInsets();
  const int left = ScaleByDpi(t.left), top = ScaleByDpi(t.top);
  const int right = ScaleByDpi(t.right), bottom = ScaleByDpi(t.bottom);
  int h = 0;
  const std::wstring text = GetText();
  if (!text.empty()) {
    const CxRect box(rect.left + left, rect.top, rect.right - right, rect.bottom, true);
    h = MeasureText(text, box, font_, wndCore_, 0).cy + top + bottom;
  }
  h = std::max(h, ScaleByDpi(minContentHeight_));
  const CxRect& r = *GetRect();
  for (CxAncestor* child : children_) {
    const CxRect& p = *child->GetPos();
    // A negative top counts up from the row's bottom. In a row from 100 to 140, a top of -10 gives
    // 130; with a bottom of 0 and a child height of 20, the child ends at 150 and the row needs
    // 50.
    const int cTop = p.top < 0 ? r.bottom + p.top : r.top + p.top;
    int cBottom;
    if (p.bottom == 0) {
      cBottom = cTop + child->GetHeight();
    } else if (p.bottom < 0) {
      // Stretches towards the row's bottom but no further than the maximum height. In a row from
      // 100 to 140 with top 5, bottom -5 and a maximum of 20, the edge is the smaller of 135 and
      // 125.
      cBottom = std::min(r.bottom + p.bottom, cTop + child->GetMaxSize()->cy);
    } else {
      cBottom = r.top + p.bottom;
    }
    h = std::max(h, cBottom - r.top);
  }
  return h;
}

// Modes without bit 2 or 4 take the larger of current and fixed size. Otherwise children and text
// are measured, and only one axis changes: the width when the mode is exactly 4, else the height.
// The result starts from the row's own rectangle, so the other axis keeps its size.
void CxListItem::CalcAutoSize(const CxRect* available, CxRect* result, bool) {
  if (available == nullptr || result == nullptr) return;
  const CxRect r = *GetRect();
  int w = available->Width();
  int h = 0;
  *result = r;
  const uint32_t kind = GetFlags();
  if ((kind & (2 | 4)) == 0) {
    result->bottom = result->top + std::max(r.Height(), GetFixedSize()->cy);
    result->right = result->left + std::max(r.Width(), GetFixedSize()->cx);
  } else {
    for (CxAncestor* child : children_) {
      const CxRect& p = *child->GetPos();
      const CxRect& m = *child->GetMargin();
      const CxSize& x = *child->GetMaxSize();
      CxRect c;
      c.top = p.top < 0 ? r.bottom + p.top : r.top + p.top + m.top;
      // Horizontal positions come from the available area, vertical ones from the row's current
      // rectangle. With available->right at 300, a left of -50 gives 300 - 50 = 250.
      c.left = p.left < 0 ? available->right + p.left : available->left + p.left + m.left;
      if (p.right == 0) {
        c.right = c.left + child->GetWidth() + m.right;
      } else if (p.right < 0) {
        c.right = std::min(available->right + p.right - m.right, c.left + x.cx);
      } else {
        c.right = available->left + p.right + m.right;
      }
      if (p.bottom == 0) {
        // A bottom of 0 means the child picks its height, so it is measured in a room tall enough
        // not to limit it, and only the measured height is used.
        const CxRect room(c.left, c.top, c.right, c.top + 100000, true);
        CxRect measured;
        child->CalcAutoSize(&room, &measured, false);
        c.bottom = c.top + measured.Height();
      } else if (p.bottom < 0) {
        c.bottom = std::min(r.bottom + p.bottom, c.top + x.cy);
      } else {
        c.bottom = r.top + p.bottom;
      }
      w = std::max(w, c.Width() + m.left + m.right);
      h = std::max(h, c.bottom - r.top + m.bottom);
    }
    const std::wstring text = GetText();
    if (!text.empty()) {
      const CxRect& t = GetTextInsets();
      const CxRect box(available->left + t.left, available->top, available->right - t.right,
                       available->bottom, true);
      const CxSize size = MeasureText(text, box, font_, wndCore_, GetTextFormat());
      w = std::max(w, size.cx + t.left + t.right);
      h = std::max(h, size.cy + t.top + t.bottom);
    }
    if (kind == 4) {
      result->right = result->left + w;
    } else {
      result->bottom = result->top + h;
    }
  }
  // Applied last and in every mode, so the minimum size wins over anything measured above.
  const CxSize& minimum = *GetMinSize();
  if (result->Width() < minimum.cx) result->right = result->left + minimum.cx;
  if (result->Height() < minimum.cy) result->bottom = result->top + minimum.cy;
}

// The hot child gets the key first. If it doesn't claim it, an enabled row with a parent reports
// the same message as a double click; OnMessage lets only Enter through to here.
int CxListItem::OnKeyDown(WPARAM wParam, LPARAM lParam, int* handled) {
  const int claimed = ForwardToHotChild(WM_KEYDOWN, wParam, lParam, handled);
  if (claimed == 0 && IsEnabled() && GetParent() != nullptr) {
    Post(WM_CXLIST_DBLCLK, reinterpret_cast<LPARAM>(GetParent()));
  }
  return 1;
}

// Destroy, key and wheel messages are handled before the visibility test, so a hidden row still
// deletes its children on WM_DESTROY. Mouse messages after it are dropped while the row is hidden.
// A null handled is replaced by a local, so the handlers can write to it.
int CxListItem::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  int spare = 1;
  if (handled == nullptr) handled = &spare;
  switch (msg) {
    case WM_DESTROY:
      return OnDestroy(wParam, lParam, handled);
    case WM_KEYDOWN:
      return wParam == VK_RETURN ? OnKeyDown(wParam, lParam, handled) : 0;
    case WM_MOUSEWHEEL:
      return OnMouseWheel(wParam, lParam, handled);
    default:
      break;
  }
  if (!IsVisible()) return 0;
  switch (msg) {
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, lParam, handled);
    case WM_LBUTTONDOWN:
      return OnLButtonDown(wParam, lParam, handled);
    case WM_LBUTTONUP:
      return OnLButtonUp(wParam, lParam, handled);
    case WM_LBUTTONDBLCLK:
      return OnLButtonDblClk(wParam, lParam, handled);
    case WM_RBUTTONDOWN:
      return OnRButtonDown(wParam, lParam, handled);
    case WM_RBUTTONUP:
      return OnRButtonUp(wParam, lParam, handled);
    case WM_MOUSEHOVER:
      return OnMouseHover(wParam, lParam, handled);
    case WM_MOUSELEAVE:
      return OnMouseLeave(wParam, lParam, handled);
    default:
      return 0;
  }
}

// Searches from the last child, which is painted on top. "Static" children are passed over, so a
// click on a label goes to a control beneath it or to the row.
CxAncestor* CxListItem::ChildAt(int x, int y) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    CxAncestor* child = *it;
    if (child->GetClassName() == "Static" || !child->IsVisible() || !child->IsEnabled()) continue;
    if (child->GetRect()->ContainsPoint(x, y)) return child;
  }
  return nullptr;
}

void CxListItem::UpdateHotChild(WPARAM wParam, LPARAM lParam, int* handled) {
  const POINT point = PointOfLParam(lParam);
  CxAncestor* found = ChildAt(point.x, point.y);
  // The old child gets its leave before the new one gets its move, so two children aren't hot at
  // once. A point on no child leaves hotChild_ null.
  if (found != hotChild_ && hotChild_ != nullptr) hotChild_->OnMouseLeave(wParam, lParam, handled);
  hotChild_ = found;
  if (hotChild_ != nullptr) hotChild_->OnMouseMove(wParam, lParam, handled);
}

// Returns 0 without a hot child, which callers read as unclaimed.
int CxListItem::ForwardToHotChild(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  return hotChild_ != nullptr ? hotChild_->OnMessage(msg, wParam, lParam, handled) : 0;
}

// The receiver has to take the message with TakeItemMessage, which drops the pin added here.
void CxListItem::Post(UINT msg, LPARAM lParam) {
  PostItemMessage(GetOwnerHwnd(), msg, this, lParam);
}

int CxListItem::OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) {
  // One batch spans the button's own reaction and the leave and move sent to the children.
  CxInvalidateBatch batch(wndCore_);
  CxButton::OnMouseMove(wParam, lParam, handled);
  UpdateHotChild(wParam, lParam, handled);
  return 1;
}

int CxListItem::OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotChild(wParam, lParam, handled);
  int claimed = ForwardToHotChild(WM_LBUTTONDOWN, wParam, lParam, handled);
  if (claimed == 0) claimed = CxButton::OnLButtonDown(wParam, lParam, handled);
  // True only when neither the child nor the button claimed the press; OnLButtonDblClk relies on
  // it.
  pressedInside_ = claimed == 0;
  return claimed;
}

int CxListItem::OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotChild(wParam, lParam, handled);
  int claimed = ForwardToHotChild(WM_LBUTTONUP, wParam, lParam, handled);
  if (claimed == 0) claimed = CxButton::OnLButtonUp(wParam, lParam, handled);
  // Posted: the owner handles the click after this handler has returned.
  if (claimed == 0 && IsEnabled()) Post(WM_CXLIST_CLICK, reinterpret_cast<LPARAM>(GetParent()));
  return claimed;
}

// Windows sends down, up, double click, up. If nothing claims them, an enabled row with a parent
// thus posts a click, a double click and another click.
int CxListItem::OnLButtonDblClk(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotChild(wParam, lParam, handled);
  const int claimed = ForwardToHotChild(WM_LBUTTONDBLCLK, wParam, lParam, handled);
  if (claimed == 0 && IsEnabled() && GetParent() != nullptr && pressedInside_) {
    Post(WM_CXLIST_DBLCLK, reinterpret_cast<LPARAM>(GetParent()));
    // Used up here, so another double click needs a new unclaimed press first.
    pressedInside_ = false;
  }
  return claimed;
}

int CxListItem::OnRButtonDown(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotChild(wParam, lParam, handled);
  const int own = CxButton::OnRButtonDown(wParam, lParam, handled);
  // Both the button and the hot child see the press, and either one can claim it.
  return own | ForwardToHotChild(WM_RBUTTONDOWN, wParam, lParam, handled);
}

int CxListItem::OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotChild(wParam, lParam, handled);
  // The button's result is dropped: only the hot child can hold back the row's right-click
  // message.
  CxButton::OnRButtonUp(wParam, lParam, handled);
  const int claimed = ForwardToHotChild(WM_RBUTTONUP, wParam, lParam, handled);
  if (claimed == 0 && IsEnabled()) Post(WM_CXLIST_RBUTTONUP, reinterpret_cast<LPARAM>(GetParent()));
  return claimed;
}

// Uses the hot child found by the last move or button message, without a new search. A disabled
// row returns the unclaimed 0 and posts nothing.
int CxListItem::OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) {
  const int claimed = ForwardToHotChild(WM_MOUSEHOVER, wParam, lParam, handled);
  if (claimed != 0 || !IsEnabled()) return claimed;
  CxButton::OnMouseHover(wParam, lParam, handled);
  Post(WM_CXLIST_HOVER, 0);
  return 0;
}

int CxListItem::OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) {
  const int own = CxButton::OnMouseLeave(wParam, lParam, handled);
  // Forwarded before hotChild_ is cleared, or the child would miss its leave.
  const int child = ForwardToHotChild(WM_MOUSELEAVE, wParam, lParam, handled);
  hotChild_ = nullptr;
  return own | child;
}

int CxListItem::OnMouseWheel(WPARAM wParam, LPARAM lParam, int* handled) {
  CxButton::OnMouseWheel(wParam, lParam, handled);
  return ForwardToHotChild(WM_MOUSEWHEEL, wParam, lParam, handled);
}

int CxListItem::OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) {
  CxButton::OnDestroy(wParam, lParam, handled);
  // The button handles the destroy first, while the children still exist.
  DeleteAllChildren();
  return 1;
}

// Children share the row's window and core, so a change has to reach the whole subtree.
void CxListItem::SetOwnerWindow(HWND window, CxWndCore* core) {
  CxButton::SetOwnerWindow(window, core);
  for (CxAncestor* child : children_) child->SetOwnerWindow(window, core);
}

// Tells the children too but keeps them listed, so the row still owns them.
void CxListItem::Detach() {
  CxButton::Detach();
  for (CxAncestor* child : children_) child->Detach();
}

void CxListItem::SetChildrenParent(CxAncestor* parent) {
  for (CxAncestor* child : children_) child->SetParent(parent);
}

// Returns the topmost match, asking each child to search its own subtree before the row tests
// itself.
CxAncestor* CxListItem::HitTest(const POINT* point, bool enabledOnly) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    CxAncestor* child = *it;
    if (!child->IsVisible() || (enabledOnly && !child->IsEnabled())) continue;
    if (CxAncestor* hit = child->HitTest(point, enabledOnly)) return hit;
  }
  return CxButton::HitTest(point, enabledOnly);
}

// Depth first: a child's own subtree is searched before its next sibling. The row's own name isn't
// tested here, while FindChildByName does test it.
CxAncestor* CxListItem::FindByName(const std::wstring& name, bool deep) {
  for (CxAncestor* child : children_) {
    if (child->GetName() == name) return child;
    if (CxAncestor* found = child->FindByName(name, deep)) return found;
  }
  return nullptr;
}

// Children are asked before the row, so a child wins when both have the same id.
CxAncestor* CxListItem::FindById(int id) {
  for (CxAncestor* child : children_) {
    if (CxAncestor* found = child->FindById(id)) return found;
  }
  return CxButton::FindById(id);
}

// Skips hidden and disabled children, as HitTest does with enabledOnly set.
CxAncestor* CxListItem::FindAt(const POINT* point) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    CxAncestor* child = *it;
    if (!child->IsVisible() || !child->IsEnabled()) continue;
    if (CxAncestor* found = child->FindAt(point)) return found;
  }
  return CxButton::FindAt(point);
}

CxAncestor* CxListItem::FindChildByName(const std::wstring& name) {
  if (GetName() == name) return this;
  for (CxAncestor* child : children_) {
    if (child->GetName() == name) return child;
    if (CxAncestor* found = child->FindChildByName(name)) return found;
  }
  return nullptr;
}

int CxListItem::OnNotify(int code, int arg) {
  if (code == kNotifyVisibilityChanged) {
    // Visibility changes are the only code passed down, and the children hear of them before the
    // button does.
    for (CxAncestor* child : children_) child->OnNotify(code, arg);
  }
  return CxButton::OnNotify(code, arg);
}

void CxListItem::OnWindowState(int code) {
  for (CxAncestor* child : children_) child->OnWindowState(code);
}

CxRect* CxListItem::GetLayoutRect(const CxRect* parentRect) {
  // When no layout is due, the stored rectangle is returned and the children aren't visited.
  if (!IsLayoutDue()) return GetRect();
  CalcLayout(parentRect);
  for (CxAncestor* child : children_) {
    if (child->IsVisible()) child->GetLayoutRect(parentRect);
  }
  return GetRect();
}

void CxListItem::SetNeedLayout(bool value, bool quiet) {
  std::unique_ptr<CxInvalidateBatch> batch;
  // The batch stays alive until return, so it covers the children's requests as well. Quiet calls
  // and rows without a core do without it.
  if (!quiet && wndCore_ != nullptr) batch = std::make_unique<CxInvalidateBatch>(wndCore_);
  CxButton::SetNeedLayout(value, quiet);
  // Tests the flag as the button left it rather than value; if it isn't set, the children stay
  // untouched.
  if (!NeedLayout()) return;
  for (CxAncestor* child : children_) {
    if (child->IsVisible()) child->SetNeedLayout(value, quiet);
  }
}

void CxListItem::SetVisible(bool visible) {
  if (!visible && hotChild_ != nullptr) {
    int handled = 1;
    // Sent before hiding because OnMessage drops WM_MOUSELEAVE for a hidden row, so the child
    // would otherwise stay hot.
    hotChild_->OnMessage(WM_MOUSELEAVE, 0, 0, &handled);
    hotChild_ = nullptr;
  }
  CxButton::SetVisible(visible);
}

int CxListItem::Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
                      CxSize* size) {
  // A non-null size takes the button's path alone; no child is visited and the row's layout below
  // isn't run.
  if (size != nullptr) return CxButton::Paint(graphics, paintRect, dirty, size);
  if (!IsVisible() || graphics == nullptr) return 0;
  CheckAutoSize(graphics);
  const CxRect rect = *CalcLayout(&paintRect);
  CxRect paint = rect;
  if (wndCore_ != nullptr && !wndCore_->ClipRect(rect, &paint, wndCore_->IsLayered())) return 0;
  // Narrowed to the dirty area; with nothing left, the children aren't painted either.
  paint = paint.Intersect(CxRect(dirty, true));
  if (!paint.HasArea()) return 0;
  PaintContent(graphics, rect, paint, nullptr);
  CxClipGuard guard(*graphics);
  ClipToShape(paint.ToRect(), rect.ToRect(), 0, 0, guard, false);
  // Children are laid out against the full row rectangle but limited to the visible, dirty part.
  // They go over the row's content and under its border, which is drawn last.
  for (CxAncestor* child : children_) child->Paint(graphics, rect, paint.ToRect(), nullptr);
  PaintBorder(graphics, rect);
  return 0;
}

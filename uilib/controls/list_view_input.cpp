/*
 * Routes the mouse and keyboard input of a list to its hot child and moves the selection along.
 * Button and hover handlers find the child at the point, make it hot through SetHotItem and pass
 * the message to it with ForwardToHot. SetHotItem tells both the old child and the owner window,
 * while keyboard moves, ResetState and a lost focus write hot_ directly, without that post.
 * Window, parent and destruction changes are passed down to the items and both bars, and lookups
 * search the items.
 */
#include <algorithm>

#include "uilib/windows/item_message.h"
#include "uilib/controls/list_view.h"
#include "uilib/windows/mouse_point.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/windows/wnd_messages.h"

CxAncestor* CxListView::ItemAt(const POINT& point, bool itemsOnly) {
  if (!itemsOnly) {
    for (CxScroll* bar : {vbar_, hbar_}) {
      if (bar->IsVisible() && bar->GetRect()->ContainsPoint(point.x, point.y)) return bar;
    }
  }
  if (items_.empty()) return nullptr;
  const unsigned lastIndex = static_cast<unsigned>(items_.size() - 1);
  // The stored range may run past a list that has shrunk since: with 3 items left, 0 to 5 becomes
  // 0 to 2.
  const unsigned from = std::min(static_cast<unsigned>(visibleFirst_), lastIndex);
  const unsigned to = std::min(static_cast<unsigned>(visibleLast_), lastIndex);
  const CxRect& own = *GetRect();
  for (unsigned index = from; index <= to; ++index) {
    CxAncestor* item = items_[index];
    const CxRect& r = *item->GetRect();
    const bool meets =
        r.left < own.right && own.left < r.right && r.top < own.bottom && own.top < r.bottom;
    if (item->IsVisible() && meets && r.ContainsPoint(point.x, point.y)) return item;
  }
  return nullptr;
}

// The owner gets WM_CXLIST_HOTITEM with 0 for the old child before the one with 1 for the new.
// hot_ still names the old child during its leave message.
void CxListView::SetHotItem(CxAncestor* child) {
  if (child == hot_) return;
  if (hot_ != nullptr) {
    int handled = 1;
    CxAncestor* old = hot_;
    // The child's leave may pass itself up to the list; that is not the list being left.
    switchingHot_ = true;
    old->OnMessage(WM_MOUSELEAVE, 0, 0, &handled);
    switchingHot_ = false;
    PostItemMessage(GetOwnerHwnd(), WM_CXLIST_HOTITEM, old, 0);
  }
  hot_ = child;
  if (hot_ != nullptr) PostItemMessage(GetOwnerHwnd(), WM_CXLIST_HOTITEM, hot_, 1);
}

void CxListView::UpdateHotItem(LPARAM lParam) { SetHotItem(ItemAt(PointOfLParam(lParam), false)); }

int CxListView::ForwardToHot(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  CxAncestor* target = hot_ != nullptr ? hot_ : vbar_;
  return target->OnMessage(msg, wParam, lParam, handled);
}

void CxListView::Unselect(CxAncestor* item) {
  if (item == nullptr) return;
  item->SetSelected(false);
  // A row clicked earlier keeps the focus flag, which paints like the selection: the selection
  // moving on by keyboard takes the look with it.
  if (item->IsFocused()) item->SetFocusFlag(false);
}

// Null, as from a press on empty space, leaves the selection alone; anything else that is not an
// item, such as a scroll bar, clears it.
void CxListView::SelectItem(CxAncestor* item) {
  if (item == nullptr) return;
  // A press on a scroll bar lands here too: only a row of the list is brought into view.
  if (selectIntoView_ && Contains(item)) EnsureVisible(item, true);
  if (item == selected_) return;
  Unselect(selected_);
  selected_ = nullptr;
  if (Contains(item)) {
    selected_ = item;
    item->SetSelected(true);
  }
}

void CxListView::EnsureVisible(CxAncestor* item, bool smooth) {
  if (item == nullptr || !vbar_->GetVisible()) return;
  CxRect view = *GetRect();
  if (hbar_->GetVisible()) view.bottom -= hbar_->GetHeight();
  CxRect r;
  LayoutControlRect(item, GetRect(), &r, true);
  if (view.ContainsRect(r)) return;
  int target;
  // The position moves by just the part that sticks out: a row 40 above the view's top at position
  // 200 gives 160, one 30 below its bottom gives 230. For a row that sticks out at both ends the
  // top wins.
  if (r.top < view.top) {
    target = vbar_->GetScrollPos() + (r.top - view.top);
  } else if (r.bottom > view.bottom) {
    target = vbar_->GetScrollPos() + (r.bottom - view.bottom);
  } else {
    return;
  }
  if (smooth) {
    vbar_->ScrollTo(target, true, true, true);
  } else {
    vbar_->SetPosition(target, true, true, true);
  }
}

// Starts from the selected item, or from the hot child without a selection, and skips disabled and
// hidden rows: from A in A, B (disabled), C it goes to C, and from C round to A.
void CxListView::SelectNext() {
  if (items_.empty()) return;
  if (hot_ != nullptr) hot_->OnMouseLeave(0, 0, nullptr);
  if (selected_ != nullptr) hot_ = selected_;
  CxAncestor* start = hot_;
  CxAncestor* next = nullptr;
  auto at = std::find(items_.begin(), items_.end(), start);
  if (start == nullptr || at == items_.end()) {
    next = items_.front();
  } else {
    for (auto it = at + 1; it != items_.end(); ++it) {
      if ((*it)->IsEnabled() && (*it)->IsVisible()) {
        next = *it;
        break;
      }
    }
    if (next == nullptr) next = items_.front();
  }
  hot_ = next;
  SelectItem(next);
  OnChildSetFocus(next);
  int handled = 1;
  ForwardToHot(WM_MOUSEMOVE, 0, 0, &handled);
}

void CxListView::SelectPrev() {
  if (items_.empty()) return;
  if (hot_ != nullptr) hot_->OnMouseLeave(0, 0, nullptr);
  if (selected_ != nullptr) hot_ = selected_;
  CxAncestor* start = hot_;
  CxAncestor* prev = nullptr;
  if (start == nullptr) {
    prev = items_.front();
  } else {
    auto at = std::find(items_.begin(), items_.end(), start);
    // A start that is not an item, such as a hot scroll bar, counts as lying after the last row,
    // so the search begins at the end.
    int index = at == items_.end() ? GetItemCount() : static_cast<int>(at - items_.begin());
    if (index == 0) {
      prev = items_.back();
    } else {
      for (int i = index - 1; i >= 0; --i) {
        if (i == 0 || (items_[i]->IsEnabled() && items_[i]->IsVisible())) {
          prev = items_[i];
          break;
        }
      }
    }
  }
  hot_ = prev;
  SelectItem(prev);
  OnChildSetFocus(prev);
  int handled = 1;
  ForwardToHot(WM_MOUSEMOVE, 0, 0, &handled);
}

// Up, Down and Enter are list keys only while something is selected; otherwise they go to the base
// class. Enter goes to the hot child, which after a keyboard move is the selected row too.
int CxListView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  if (msg == WM_KEYDOWN && selected_ != nullptr) {
    if (wParam == VK_RETURN) {
      int forwardHandled = 1;
      return ForwardToHot(msg, wParam, lParam, &forwardHandled);
    }
    if (wParam == VK_UP) {
      SelectPrev();
      return 1;
    }
    if (wParam == VK_DOWN) {
      SelectNext();
      return 1;
    }
  }
  return CxAncestor::OnMessage(msg, wParam, lParam, handled);
}

int CxListView::OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) {
  StopScrollAnimation();
  UpdateHotItem(lParam);
  // The weak pointer lives on the stack and can be tested after the list is gone. expired()
  // catches a finished destructor, the false value one still running.
  const std::weak_ptr<bool> alive = alive_;
  ForwardToHot(WM_LBUTTONDOWN, wParam, lParam, handled);
  // The item's handling may have ended the list.
  if (alive.expired() || !*alive.lock()) return 1;
  SelectItem(hot_);
  return 1;
}

int CxListView::OnLButtonDblClk(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotItem(lParam);
  return ForwardToHot(WM_LBUTTONDBLCLK, wParam, lParam, handled);
}

int CxListView::OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotItem(lParam);
  return ForwardToHot(WM_LBUTTONUP, wParam, lParam, handled);
}

int CxListView::OnRButtonDown(WPARAM wParam, LPARAM lParam, int* handled) {
  StopScrollAnimation();
  UpdateHotItem(lParam);
  return ForwardToHot(WM_RBUTTONDOWN, wParam, lParam, handled);
}

int CxListView::OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotItem(lParam);
  return ForwardToHot(WM_RBUTTONUP, wParam, lParam, handled);
}

int CxListView::OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) {
  // Ignored while scrolling is animated, so rows passing under a resting pointer do not become hot
  // in turn.
  if (IsScrollAnimating()) return 0;
  UpdateHotItem(lParam);
  ForwardToHot(WM_MOUSEMOVE, wParam, lParam, handled);
  const POINT point = PointOfLParam(lParam);
  return GetRect()->ContainsPoint(point.x, point.y) ? 1 : 0;
}

int CxListView::OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) {
  if (switchingHot_) return 0;
  // The base's leave resets the state, and the list's reset would drop the hot child without
  // the message this leave owes the owner (or despite keep hot).
  CxAncestor* hot = hot_;
  hot_ = nullptr;
  CxAncestor::OnMouseLeave(wParam, lParam, handled);
  hot_ = hot;
  ForwardToHot(WM_MOUSELEAVE, wParam, lParam, handled);
  // With keep hot the child has had its leave message but stays hot, and the owner is not told.
  if (hot_ != nullptr && !keepHot_) SetHotItem(nullptr);
  return 0;
}

int CxListView::OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) {
  UpdateHotItem(lParam);
  if (IsScrollAnimating()) return 0;
  return ForwardToHot(WM_MOUSEHOVER, wParam, lParam, handled);
}

int CxListView::OnMouseWheel(WPARAM wParam, LPARAM lParam, int* handled) {
  if (hot_ != nullptr && hot_->OnMessage(WM_MOUSEWHEEL, wParam, lParam, handled) == 1) return 1;
  // The wheel delta is the signed high word: 0xFF88 must read as -120, not 65416.
  const int delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
  StScrollInfo info;
  vbar_->GetInfo(&info);
  if (delta < 0) {
    // The position is read before scrolling, so the turn that reaches the end sends nothing; the
    // next one does.
    if (HasNotifySink() && info.pos >= info.max - info.page) {
      SendNotify(kListNotifyWheelAtEnd, 0, 0);
    }
    vbar_->ScrollLines(1);
  } else {
    if (HasNotifySink() && info.pos <= info.min) SendNotify(kListNotifyWheelAtTop, 0, 0);
    vbar_->ScrollLines(-1);
  }
  return 1;
}

int CxListView::OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) {
  CxAncestor::OnDestroy(wParam, lParam, handled);
  int leaveHandled = 1;
  // The hot child needs its leave and focus loss now, since DeleteAllItems clears hot_ and hands
  // the items over for deletion.
  ForwardToHot(WM_MOUSELEAVE, 0, 0, &leaveHandled);
  if (hot_ != nullptr) hot_->KillFocus();
  if (ownsItems_) DeleteAllItems();
  SetChildrenParent(nullptr);
  SetOwnerWindow(nullptr, nullptr);
  ResetState();
  *handled = 0;
  visibleFirst_ = 0;
  visibleLast_ = 0;
  return 1;
}

void CxListView::OnWindowState(int code) {
  for (CxAncestor* item : items_) item->OnWindowState(code);
  vbar_->OnWindowState(code);
  hbar_->OnWindowState(code);
}

void CxListView::SetOwnerWindow(HWND window, CxWndCore* core) {
  CxAncestor::SetOwnerWindow(window, core);
  for (CxAncestor* item : items_) item->SetOwnerWindow(window, core);
  vbar_->SetOwnerWindow(window, core);
  hbar_->SetOwnerWindow(window, core);
}

void CxListView::Detach() {
  CxAncestor::Detach();
  vbar_->Detach();
  hbar_->Detach();
  for (CxAncestor* item : items_) item->Detach();
}

void CxListView::SetChildrenParent(CxAncestor* parent) {
  for (CxAncestor* item : items_) {
    item->SetParent(parent);
    // An item's own children belong to the item, not to the list; null is passed down so that no
    // parent pointer remains below.
    item->SetChildrenParent(parent == nullptr ? nullptr : item);
  }
  vbar_->SetParent(parent);
  hbar_->SetParent(parent);
}

void CxListView::OnChildSetFocus(CxAncestor* child) {
  if (child == selected_) return;
  Unselect(selected_);
  selected_ = child;
  if (child != nullptr) child->SetSelected(true);
}

void CxListView::OnChildKillFocus(CxAncestor* child) {
  if (child != hot_ || keepHot_ || hot_ == nullptr) return;
  hot_->SetFocusFlag(false);
  hot_ = nullptr;
}

CxAncestor* CxListView::FindById(int id) {
  for (CxAncestor* item : items_) {
    if (CxAncestor* found = item->FindById(id)) return found;
  }
  return CxAncestor::FindById(id);
}

// Answers the list itself when the point is inside it but on no visible item; scroll bars are not
// looked for and count as the list.
CxAncestor* CxListView::FindAt(const POINT* point) {
  if (point == nullptr || !GetRect()->ContainsPoint(point->x, point->y)) return nullptr;
  for (CxAncestor* item : items_) {
    if (!item->IsVisible()) continue;
    if (CxAncestor* found = item->FindAt(point)) return found;
  }
  return this;
}

CxAncestor* CxListView::FindChildByName(const std::wstring& name) {
  // Without this test an empty name would match a list that has no name.
  if (name.empty()) return nullptr;
  if (name == GetName()) return this;
  for (CxAncestor* item : items_) {
    if (CxAncestor* found = item->FindChildByName(name)) return found;
  }
  return nullptr;
}

void CxListView::SetFocus() {
  CxAncestor::SetFocus();
  CxWndCore::SetFocusControl(this);
  HWND owner = GetOwnerHwnd();
  // The list has no window of its own, so keys reach it only while the owner window has the Win32
  // focus.
  if (owner != nullptr && GetFocus() != owner) {
    ::SetFocus(nullptr);
    ::SetFocus(owner);
  }
}

void CxListView::ResetState() {
  CxAncestor::ResetState();
  if (hot_ == nullptr) return;
  hot_->SetFocusFlag(false);
  int handled = 1;
  hot_->OnMessage(WM_MOUSELEAVE, 0, 0, &handled);
  hot_ = nullptr;
}

int CxListView::OnNotify(int code, int arg) {
  if (code == kNotifyVisibilityChanged) {
    for (CxAncestor* item : items_) item->OnNotify(code, arg);
    vbar_->OnNotify(code, arg);
    hbar_->OnNotify(code, arg);
  }
  return CxAncestor::OnNotify(code, arg);
}

/*
 * Keeps the item vector of a list and what points into it: the hot and selected pointers, the
 * saved natural widths and the running slides. Inserting, removing and sorting change the vector
 * and then mark the layout dirty instead of placing items themselves. An item that leaves singly
 * goes through ForgetItem first, so that no later tick or mouse message reaches it by an old
 * pointer. Slides share one global timer, which starts with the first SlideItem and ends on the
 * tick that finds no slide left, or in the destructor.
 */
#include "uilib/controls/list_view.h"

#include <algorithm>

#include "uilib/base/ctrl_data.h"
#include "uilib/base/delay_delete.h"
#include "uilib/base/global_timer.h"
#include "uilib/controls/list_item.h"
#include "uilib/windows/wnd_core.h"

namespace {

// Global timer owner of the lists' slide tasks; the scroll bars use owner 0.
constexpr int kSlideTimerOwner = 1;

}  // namespace

// Both bars exist from here until the destructor, so the other methods use them without null
// checks.
CxListView::CxListView() : vbar_(new CxScroll()), hbar_(new CxScroll(kScrollHorizontal)) {
  vbar_->SetVisible(false);
  hbar_->SetVisible(false);
  SetFocusable(true);
}

CxListView::~CxListView() {
  *alive_ = false;
  StopSlides();
  // The items go first: emptying the list hides and resets the bars, so the bars must still be
  // there; they are deleted last.
  if (ownsItems_) DeleteAllItems();
  CxAncestor::Detach();
  // Items the list does not own are still listed here and may outlive it, so their parent pointers
  // must be cleared.
  SetChildrenParent(nullptr);
  ResetState();
  if (hot_ == vbar_ || hot_ == hbar_) hot_ = nullptr;
  delete vbar_;
  delete hbar_;
  vbar_ = nullptr;
  hbar_ = nullptr;
}

bool CxListView::Contains(CxAncestor* item) const {
  return item != nullptr && std::find(items_.begin(), items_.end(), item) != items_.end();
}

// The index counts after an item already listed has been taken out: with A, B, C, moving A to 2
// finds two items left and appends, giving B, C, A. A negative index or one past the end also
// appends.
CxAncestor* CxListView::InsertItem(CxAncestor* item, int index) {
  if (item == nullptr) return nullptr;
  // An item inserted again moves; it is never listed (and later deleted) twice.
  auto present = std::find(items_.begin(), items_.end(), item);
  if (present != items_.end()) items_.erase(present);
  item->SetParent(this);
  item->SetOwnerWindow(GetOwnerHwnd(), wndCore_);
  item->SetFocusable(IsFocusable());
  if (index < 0 || index >= GetItemCount()) {
    items_.push_back(item);
  } else {
    items_.insert(items_.begin() + index, item);
  }
  SetNeedLayout(true, false);
  item->SetNeedLayout(true, false);
  return item;
}

CxAncestor* CxListView::InsertItemAfter(CxAncestor* item, CxAncestor* after) {
  if (item == nullptr) return nullptr;
  if (item == after || !Contains(after)) return InsertItem(item, -1);
  // Taking the item out first keeps the position right: moving A after B in A, B, C leaves B, C,
  // finds B at 0 and inserts at 1, giving B, A, C.
  auto present = std::find(items_.begin(), items_.end(), item);
  if (present != items_.end()) items_.erase(present);
  const auto at = std::find(items_.begin(), items_.end(), after);
  return InsertItem(item, static_cast<int>(at - items_.begin()) + 1);
}

// Drops the raw pointers to an item about to leave. The slide timer is left running even when its
// last slide goes; the next tick finds none and stops it.
void CxListView::ForgetItem(CxAncestor* item) {
  if (item == hot_) hot_ = nullptr;
  if (item == selected_) {
    item->SetSelected(false);
    selected_ = nullptr;
  }
  slides_.erase(std::remove_if(slides_.begin(), slides_.end(),
                               [item](const CxListAnimStep& s) { return s.item == item; }),
                slides_.end());
}

void CxListView::DeleteItem(CxAncestor* item) {
  if (item == nullptr) return;
  ForgetItem(item);
  auto found = std::find(items_.begin(), items_.end(), item);
  if (found != items_.end()) {
    item->Detach();
    items_.erase(found);
    // Reads the saved width, so it has to come before that entry is erased.
    RestoreItemWidth(item);
    naturalWidths_.erase(item);
    DelayDeleteControl(item);
  }
  SetNeedLayout(true, false);
}

// Hands the item back to the caller undeleted, with its natural width restored. Without detach,
// its parent and owner window are left as they were.
bool CxListView::RemoveItem(CxAncestor* item, bool detach) {
  if (item == nullptr) return false;
  ForgetItem(item);
  auto found = std::find(items_.begin(), items_.end(), item);
  if (found == items_.end()) {
    SetNeedLayout(true, false);
    return false;
  }
  items_.erase(found);
  if (detach) item->Detach();
  SetNeedLayout(true, false);
  RestoreItemWidth(item);
  naturalWidths_.erase(item);
  return true;
}

void CxListView::RestoreItemWidth(CxAncestor* item) {
  auto found = naturalWidths_.find(item);
  if (found == naturalWidths_.end()) return;
  CxRect rect = *item->GetRect();
  // An item saved at 120 wide and now spanning 10 to 310 goes back to 10 to 130.
  rect.right = rect.left + found->second;
  item->SetRect(&rect, false);
}

void CxListView::DeleteAllItems() {
  while (!items_.empty()) {
    CxAncestor* item = items_.front();
    // Unlisted before its OnDestroy runs, so code called from there no longer finds it in the
    // list; the loop tests the vector afresh each time and holds no iterator.
    items_.erase(items_.begin());
    int handled = 1;
    item->OnDestroy(0, 0, &handled);
    DelayDeleteControl(item);
  }
  slides_.clear();
  ShowScrollBar(vbar_, false);
  ShowScrollBar(hbar_, false);
  hot_ = nullptr;
  selected_ = nullptr;
  visibleFirst_ = 0;
  visibleLast_ = 0;
  firstVisible_.Reset();
  SetScrollPos(0, 0, false);
  naturalWidths_.clear();
}

void CxListView::SortItems(bool skip, const Less& less) {
  if (!skip && less) SortRange(less, 0, -1);
}

// Sorts first to last inclusive, a negative last meaning the final item; an empty list then has
// last -1 and returns. less must be a strict weak ordering, as std::sort requires, and equal items
// may change order.
void CxListView::SortRange(const Less& less, int first, int last) {
  const int count = GetItemCount();
  if (last < 0) last = count - 1;
  if (first < 0 || first > last || last >= count) return;
  std::sort(items_.begin() + first, items_.begin() + last + 1, less);
  SetNeedLayout(true, false);
}

CxAncestor* CxListView::FindItem(const std::wstring& name) {
  for (CxAncestor* item : items_) {
    if (item->GetName() == name) return item;
  }
  return nullptr;
}

CxAncestor* CxListView::GetItem(int index) {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return items_[index];
}

void CxListView::SetScrollBarImages(int part, int id0, const std::wstring& type0, int id1,
                                    const std::wstring& type1, int id2, const std::wstring& type2,
                                    int id3, const std::wstring& type3) {
  vbar_->SetPartImages(part, id0, type0, id1, type1, id2, type2, id3, type3);
  hbar_->SetPartImages(part, id0, type0, id1, type1, id2, type2, id3, type3);
}

void CxListView::SetScrollBarPartAlpha(int part, float a0, float a1, float a2, float a3) {
  vbar_->SetPartAlpha(part, a0, a1, a2, a3);
  hbar_->SetPartAlpha(part, a0, a1, a2, a3);
}

void CxListView::SetScrollPos(uint32_t bar, int pos, bool smooth) {
  for (CxScroll* scroll : {vbar_, hbar_}) {
    if (bar == kScrollVertical && scroll != vbar_) continue;
    if (bar == kScrollHorizontal && scroll != hbar_) continue;
    if (smooth) {
      scroll->ScrollTo(pos, true, true, true);
    } else {
      scroll->SetPosition(pos, true, true, true);
    }
  }
}

int CxListView::CalcContentHeight(const CxRect& rect) {
  int total = 0;
  for (CxAncestor* item : items_) {
    if (!item->IsVisible()) continue;
    if (auto* listItem = dynamic_cast<CxListItem*>(item)) {
      total += listItem->CalcContentHeight(rect);
    } else {
      total += item->GetHeight();
    }
  }
  return total;
}

bool CxListView::IsScrollAnimating() { return !vbar_->IsIdle() || !hbar_->IsIdle(); }

void CxListView::StopScrollAnimation() {
  if (!vbar_->IsIdle()) {
    vbar_->StopAnimation();
  } else if (!hbar_->IsIdle()) {
    hbar_->StopAnimation();
  }
}

void CxListView::SlideItem(CxAncestor* item, int direction, int steps, uint32_t interval) {
  if (!Contains(item) || steps <= 0) return;
  CxListAnimStep step;
  step.total = steps;
  step.item = item;
  step.direction = direction;
  step.interval = interval;
  step.lastTick = GetTickCount();
  slides_.push_back(step);
  // A timer already running serves the new slide too, since each slide keeps its own interval.
  if (slideKey_ != 0) return;
  int key = 1;
  while (!IsGlobalTimerFree(key, kSlideTimerOwner)) ++key;
  slideKey_ = key;
  // The destructor stops the task, so it never runs for a list that is gone.
  auto* task =
      new StTimerTask([this](W_L_PARAM& argument) { TickSlides(argument); }, 0, W_L_PARAM());
  SetGlobalTimer(slideKey_, task, kSlideTimerOwner);
}

void CxListView::TickSlides(W_L_PARAM&) {
  const uint32_t now = GetTickCount();
  for (CxListAnimStep& step : slides_) step.Tick(now);
  for (const CxListAnimStep& step : slides_) {
    // A finished item is laid out at its place again.
    if (step.IsDone()) step.item->SetNeedLayout(true, true);
  }
  slides_.erase(std::remove_if(slides_.begin(), slides_.end(),
                               [](const CxListAnimStep& s) { return s.IsDone(); }),
                slides_.end());
  if (slides_.empty()) StopSlides();
  Invalidate();
}

void CxListView::StopSlides() {
  slides_.clear();
  if (slideKey_ != 0) KillGlobalTimer(slideKey_, kSlideTimerOwner);
  // Key 0 means no timer, which lets the next SlideItem start one.
  slideKey_ = 0;
}

int CxListView::SlideShiftOf(CxAncestor* item) {
  for (const CxListAnimStep& step : slides_) {
    if (step.item == item) return step.Shift(item->GetRect()->Width());
  }
  return 0;
}

void CxListView::OnScrollChanged(uint32_t, uint32_t) { SetNeedLayout(true, false); }

/*
 * Keeps the state one window shares with its windowless controls and passes their repaint requests
 * on to that window. A request first has to pass the enabled switch, then it either merges into
 * one region while a batch is open or goes straight to the window interface. Hover is kept per
 * core, whereas capture and focus are static, so a control of one window can displace that of
 * another. Controls are held as raw pointers, so ReleaseControl has to run before a control dies.
 * The guard classes at the end drive the switch and the batch by scope.
 */
#include "uilib/windows/wnd_core.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_region.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/windows/ancestor.h"

#include <algorithm>

namespace {

constexpr int kRgnOr = 2;  // RGN_OR

void SendLeave(CxAncestor* control) {
  int handled = 0;
  control->OnMouseLeave(0, 0, &handled);
}

}  // namespace

bool IsTouchMessage() {
  // The mask drops the low byte: 0xFF515783 and 0xFF515702 both become 0xFF515700 and match, while
  // an extra information of 0 does not.
  return (static_cast<DWORD>(GetMessageExtraInfo()) & 0xFFFFFF00u) == 0xFF515700u;
}

bool IsSelfOrAncestor(CxAncestor* a, CxAncestor* b) {
  // A null capture_, hover_ or focus_ therefore counts as not held, which lets the callers below
  // pass them unchecked.
  if (a == nullptr || b == nullptr) return false;
  for (CxAncestor* node = b; node != nullptr; node = node->GetParent()) {
    if (node == a) return true;
  }
  return false;
}

CxWndCore::~CxWndCore() {
  // InvalidateRgn leaves the region with its caller, so a batch that was never flushed still has
  // to be deleted here.
  if (region_ != nullptr) DeleteObject(region_);
}

HWND CxWndCore::GetHwnd() const { return window_ != nullptr ? window_->GetHwnd() : nullptr; }

bool CxWndCore::TakeSizeMoveEnd() {
  if (!in_size_move_) return false;
  in_size_move_ = false;
  return true;
}

void CxWndCore::AddMessageFilter(CxAncestor* control, CxIMessageFilter* filter) {
  if (control == nullptr) return;
  // emplace leaves an existing entry alone, so replacing a control's filter takes a
  // RemoveMessageFilter first.
  filters_.emplace(control, filter);
}

void CxWndCore::RemoveMessageFilter(CxAncestor* control) { filters_.erase(control); }

LRESULT CxWndCore::RunMessageFilters(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  constexpr UINT kMouseMove = 0x0200;
  LRESULT result = 0;
  // A filter may remove itself or others while it runs: walk by key, not by iterator.
  CxAncestor* next = filters_.empty() ? nullptr : filters_.begin()->first;
  while (next != nullptr) {
    // Finds the key or, if the filter just run erased it, the next higher one. With keys A < B <
    // C, when A's filter removes B the walk goes on at C.
    auto it = filters_.lower_bound(next);
    if (it == filters_.end()) break;
    CxAncestor* control = it->first;
    CxIMessageFilter* filter = it->second;
    auto after = std::next(it);
    // Read before the filter runs, because the call may erase this entry and invalidate the
    // iterators to it.
    next = after == filters_.end() ? nullptr : after->first;
    // Without a capture control capture_ is null, which no key equals, so no filter sees mouse
    // moves then.
    if (msg == kMouseMove && control != capture_) continue;
    if (filter == nullptr) continue;
    result = filter->FilterMessage(msg, wParam, lParam, handled);
    if (*handled == 1) break;
  }
  return result;
}

CxRect CxWndCore::ClipToClient(const CxRect& rect) const {
  CxRect out;
  out.left = std::max(rect.left, paint_rect_.left);
  out.top = std::max(rect.top, paint_rect_.top);
  out.right = std::min(rect.right, paint_rect_.right);
  out.bottom = std::min(rect.bottom, paint_rect_.bottom);
  // Rectangles that do not meet come out inverted: 50..60 against a paint rectangle of 0..40 gives
  // left 50, right 40, and is reset. Rectangles that only touch keep a zero width or height, which
  // ClipRect turns down.
  if (out.right < out.left || out.bottom < out.top) out = CxRect();
  return out;
}

bool CxWndCore::ClipRect(const CxRect& rect, CxRect* out, bool whole) const {
  if (whole) {
    *out = rect;
    return true;
  }
  *out = ClipToClient(rect);
  return out->Width() > 0 && out->Height() > 0;
}

void CxWndCore::InvalidateWindow() {
  if (invalidate_enabled_ && window_ != nullptr) window_->Invalidate();
}

void CxWndCore::InvalidateRgn(HRGN* region) {
  if (!invalidate_enabled_ || region == nullptr || *region == nullptr) return;
  if (batching_) {
    // CombineRgn needs an existing destination, so the first request starts from an empty region.
    if (region_ == nullptr) region_ = CreateRectRgn(0, 0, 0, 0);
    if (region_ != nullptr) CombineRgn(region_, region_, *region, kRgnOr);
    return;
  }
  if (window_ != nullptr) window_->InvalidateRgn(region);
}

void CxWndCore::AddToBatch(const RECT& rect) {
  HRGN added = CreateRectRgnIndirect(&rect);
  if (added == nullptr) return;
  // The first rectangle's region becomes the batch region itself; later ones are merged into it
  // and deleted.
  if (region_ == nullptr) {
    region_ = added;
    return;
  }
  CombineRgn(region_, region_, added, kRgnOr);
  DeleteObject(added);
}

void CxWndCore::InvalidateRect(const RECT* rect) {
  if (!invalidate_enabled_ || rect == nullptr) return;
  if (rect->left == rect->right || rect->top == rect->bottom) return;
  if (batching_) {
    AddToBatch(*rect);
    return;
  }
  if (window_ != nullptr) window_->InvalidateRect(rect);
}

int CxWndInterface::ScrollWindowEx(int, int, const RECT* scroll, const RECT* clip, HRGN update,
                                   RECT* updateRect, UINT flags) {
  RECT client{};
  if (HWND hwnd = GetHwnd()) ::GetClientRect(hwnd, &client);
  const RECT a = scroll != nullptr ? *scroll : client;
  const RECT b = clip != nullptr ? *clip : client;
  // A scroll of 0..100 and a clip of 50..200 give 50..100. If the two do not meet the result is
  // inverted; ReportScrolledArea answers NULLREGION for it and nothing is repainted.
  const RECT area{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
  const int kind = ReportScrolledArea(area, update, updateRect);
  if (kind != NULLREGION && (flags & SW_INVALIDATE) != 0) InvalidateRect(&area);
  return kind;
}

int ReportScrolledArea(const RECT& area, HRGN update, RECT* updateRect) {
  const bool empty = area.right <= area.left || area.bottom <= area.top;
  const RECT reported = empty ? RECT{} : area;
  if (updateRect != nullptr) *updateRect = reported;
  if (update != nullptr) {
    HRGN copy = CreateRectRgnIndirect(&reported);
    // RGN_COPY replaces what the caller's region held before; the handle stays the caller's, only
    // the temporary copy is deleted.
    CombineRgn(update, copy, nullptr, RGN_COPY);
    DeleteObject(copy);
  }
  return empty ? NULLREGION : SIMPLEREGION;
}

int CxWndCore::ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                              RECT* updateRect, UINT flags) {
  if (!invalidate_enabled_ || window_ == nullptr) return NULLREGION;
  // The collected region is in coordinates from before the scroll and would later repaint the
  // wrong place. batching_ stays set, so the next request starts a fresh region.
  if (batching_ && region_ != nullptr) {
    window_->InvalidateRgn(&region_);
    DeleteObject(region_);
    region_ = nullptr;
  }
  return window_->ScrollWindowEx(dx, dy, scroll, clip, update, updateRect, flags);
}

bool CxWndCore::SetBatching(bool on, const CxRect& rect) {
  const bool was = batching_;
  batching_ = on;
  if (on) {
    if (invalidate_enabled_ && !rect.IsEmpty()) AddToBatch(rect.ToRect());
  } else if (window_ != nullptr && region_ != nullptr) {
    window_->InvalidateRgn(&region_);
    DeleteObject(region_);
    region_ = nullptr;
  }
  // Of two nested guards the outer gets true and the inner false, so only the outer one calls back
  // to end the batch.
  return !was;
}

CxD3D9Device* CxWndCore::GetD3D9Device() const {
  return window_ != nullptr ? window_->GetD3D9Device() : nullptr;
}

CxD2DTarget* CxWndCore::GetD2DTarget() const {
  return window_ != nullptr ? window_->GetD2DTarget() : nullptr;
}

POINT CxWndCore::GetCursorPos() const {
  POINT point{};
  ::GetCursorPos(&point);
  if (HWND hwnd = GetHwnd()) ::ScreenToClient(hwnd, &point);
  return point;
}

void CxWndCore::SetHover(CxAncestor* control) {
  if (control == hover_) return;
  CxAncestor* old = hover_;
  // Stored before the notice goes out, so a leave handler that asks for the hover control gets the
  // new one.
  hover_ = control;
  if (old != nullptr && !IsSelfOrAncestor(old, control)) SendLeave(old);
}

void CxWndCore::ReleaseControl(CxAncestor* control) {
  if (control == nullptr) return;
  // ReleaseCapture accepts only the exact holder, so the holder is passed; control may be just an
  // ancestor of it.
  if (IsSelfOrAncestor(control, capture_)) ReleaseCapture(capture_);
  if (IsSelfOrAncestor(control, hover_)) {
    // The leave comes while the control is still the hover control, as any other leave does.
    CxAncestor* old = hover_;
    SendLeave(old);
    // The leave handler may have set another hover control, which must survive.
    if (hover_ == old) hover_ = nullptr;
  }
  if (IsSelfOrAncestor(control, focus_)) {
    CxAncestor* old = focus_;
    old->KillFocus();
    if (focus_ == old) focus_ = nullptr;
  }
}

void CxWndCore::ForgetHiddenControl(CxAncestor* control) {
  if (control == nullptr) return;
  if (IsSelfOrAncestor(control, capture_)) ReleaseCapture(capture_);
  if (IsSelfOrAncestor(control, hover_)) hover_ = nullptr;
  if (IsSelfOrAncestor(control, focus_)) {
    CxAncestor* old = focus_;
    old->KillFocus();
    if (focus_ == old) focus_ = nullptr;
  }
}

void CxWndCore::SetCapture(CxAncestor* control) {
  if (control == nullptr) return;
  HWND owner = control->GetOwnerHwnd();
  // Remember the window that held the capture before the first capture control took it, and
  // only when it is another window: a window that already holds the capture (a second press,
  // one control replacing another) must not get it handed straight back at the release.
  if (capture_ == nullptr) {
    HWND previous = ::GetCapture();
    previous_capture_ = previous != owner ? previous : nullptr;
  }
  capture_ = control;
  ::SetCapture(owner);
}

void CxWndCore::ReleaseCapture(CxAncestor* control) {
  if (control == nullptr || control != capture_) return;
  // Cleared before the system call, which sends WM_CAPTURECHANGED at once; a handler of that
  // message then finds no capture control here.
  capture_ = nullptr;
  ::ReleaseCapture();
  if (previous_capture_ != nullptr) {
    HWND previous = std::exchange(previous_capture_, nullptr);
    // The earlier holder may have been destroyed during the capture.
    if (::IsWindow(previous)) ::SetCapture(previous);
  }
}

bool CxWndCore::SendToCapture(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  if (capture_ == nullptr) return false;
  capture_->OnMessage(msg, wParam, lParam, handled);
  return true;
}

void CxWndCore::SetFocusControl(CxAncestor* control) {
  if (control == focus_) return;
  CxAncestor* old = focus_;
  KillFocusControl();
  // A control can keep the focus: if it is still in focus_ and reports itself focused after
  // KillFocus, the new control is not stored.
  if (old != nullptr && focus_ == old && old->IsFocused()) return;
  focus_ = control;
}

void CxWndCore::FocusOnClick(CxAncestor* control) {
  if (control == nullptr || control == focus_ || !control->IsFocusable()) return;
  SetFocusControl(control);
  if (focus_ == control) control->SetFocus();
}

void CxWndCore::KillFocusControl() {
  if (focus_ != nullptr) focus_->KillFocus();
}

void CxWndCore::ClearFocusIf(CxAncestor* control) {
  if (control != nullptr && focus_ == control) focus_ = nullptr;
}

void CxWndCore::DropFocusOfWindow(HWND window) {
  if (focus_ == nullptr || focus_->GetOwnerHwnd() != window) return;
  CxAncestor* old = focus_;
  old->KillFocus();
  // KillFocus may have emptied focus_ or let another control take it, so only a holder that no
  // longer reports itself focused is dropped.
  if (focus_ != nullptr && !focus_->IsFocused()) focus_ = nullptr;
}

CxInvalidateSuspend::CxInvalidateSuspend(CxWndCore* core) : core_(core) {
  if (core_ == nullptr) return;
  // A nested guard saves false and puts false back, so invalidation resumes only when the
  // outermost guard ends. The core has to outlive the guard.
  saved_ = core_->IsInvalidateEnabled();
  core_->EnableInvalidate(false);
}

CxInvalidateSuspend::~CxInvalidateSuspend() {
  if (core_ != nullptr) core_->EnableInvalidate(saved_);
}

CxInvalidateBatch::CxInvalidateBatch(CxWndCore* core, const CxRect& rect)
    : rect_(rect), core_(core) {
  if (core_ != nullptr) began_ = core_->SetBatching(true, rect_);
}

CxInvalidateBatch::~CxInvalidateBatch() {
  if (core_ != nullptr && began_) core_->SetBatching(false, rect_);
}

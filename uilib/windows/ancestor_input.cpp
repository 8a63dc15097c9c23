/*
 * Routes window messages to a control's handlers and keeps its hover, enabled, focus and
 * visibility state in step with the parent chain and the window core. Hover and leave spread
 * upwards through the parents, while hiding, detaching and losing focus withdraw the control from
 * the core. SetHover changes the state before it raises a signal, so a handler that calls back in
 * sees the new state.
 */
#include "uilib/base/bus_registry.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/owner_focus.h"
#include "uilib/windows/wnd_core.h"

namespace {

constexpr char kMouseEnterSignal[] = "id/mouse/enter/s";
constexpr char kMouseLeaveSignal[] = "id/mouse/leave/s";

bool IsHotState(int32_t state) {
  return state == kStateHover || state == kStatePressed || state == kStateSelected;
}

}  // namespace

int CxAncestor::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  // Handlers may write the flag; callers that have none still get one.
  int spare = 1;
  if (handled == nullptr) handled = &spare;
  switch (msg) {
    case WM_DESTROY:
      return OnDestroy(wParam, lParam, handled);
    case WM_TIMER:
      return OnTimer(wParam, lParam, handled);
    default:
      break;
  }
  // Destroy and timer messages are dispatched above this check, so a hidden or ownerless control
  // still gets them.
  if (!IsShown()) return 0;
  switch (msg) {
    case WM_SETCURSOR:
      return OnSetCursor(wParam, lParam, handled);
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
    case WM_MOUSEWHEEL:
      return OnMouseWheel(wParam, lParam, handled);
    case WM_MOUSEHOVER:
      return OnMouseHover(wParam, lParam, handled);
    case WM_MOUSELEAVE:
      return OnMouseLeave(wParam, lParam, handled);
    default:
      return 0;
  }
}

void CxAncestor::SetHover(bool enter) {
  if (enter) {
    if (state_ != kStateNormal) return;
    state_ = kStateHover;
    BusEmit(this, kMouseEnterSignal);
    // Each parent walks its own chain as well; one already hovering returns at once, so repeated
    // visits normally raise no second signal. The loop still matters: it gets past a disabled
    // parent, which would not forward the call.
    for (CxAncestor* parent = GetParent(); parent != nullptr; parent = parent->GetParent()) {
      parent->SetHover(true);
    }
  } else {
    if (!IsHotState(state_)) return;
    state_ = kStateNormal;
    BusEmit(this, kMouseLeaveSignal);
    CxAncestor* hover = wndCore_ != nullptr ? wndCore_->GetHover() : nullptr;
    for (CxAncestor* parent = GetParent(); parent != nullptr; parent = parent->GetParent()) {
      if (IsSelfOrAncestor(parent, hover)) break;
      parent->SetHover(false);
    }
  }
  RepaintIfVisible();
}

int CxAncestor::OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) {
  // Taken first because SetHover(false) resets the state.
  const bool wasHot = IsHotState(state_);
  SetHover(false);
  ShowToolTip(false);
  ResetState();
  CxAncestor* parent = GetParent();
  if (parent != nullptr && wndCore_ != nullptr && wasHot &&
      !IsSelfOrAncestor(parent, wndCore_->GetHover())) {
    // SetHover has normally reset this parent already, so the base handler there closes its
    // tooltip and goes no higher.
    parent->OnMouseLeave(wParam, lParam, handled);
  }
  return 0;
}

void CxAncestor::SetEnable(bool enable) {
  if ((state_ != kStateDisabled) == enable) return;
  state_ = enable ? kStateNormal : kStateDisabled;
  RepaintIfVisible();
}

bool CxAncestor::IsEnabled() {
  if (state_ == kStateDisabled) return false;
  return GetParent() == nullptr || GetParent()->IsEnabled();
}

void CxAncestor::SetFocus() {
  MoveFocusToOwner(ownerWindow_, true);
  if (!focusable_) return;
  focused_ = true;
  CxWndCore::SetFocusControl(this);
  if (GetParent() != nullptr) GetParent()->OnChildSetFocus(this);
  RepaintIfVisible();
}

// Switching off works for an unfocusable control too and, unlike KillFocus, does not tell the
// parent.
void CxAncestor::SetFocusFlag(bool on) {
  MoveFocusToOwner(ownerWindow_, false);
  if (on && !focusable_) return;
  if (on && GetParent() != nullptr) GetParent()->OnChildSetFocus(this);
  focused_ = on;
  RepaintIfVisible();
}

// The parent is told even if the control had no focus, as can happen when Detach calls this.
bool CxAncestor::KillFocus() {
  focused_ = false;
  if (GetParent() != nullptr) GetParent()->OnChildKillFocus(this);
  CxWndCore::ClearFocusIf(this);
  ResetState();
  RepaintIfVisible();
  return focused_;
}

void CxAncestor::SetVisible(bool visible) {
  if (GetVisible() == visible) return;
  CxCtrlPosition::SetVisible(visible);
  // Asks IsVisible instead of trusting the argument, so a control that is still not visible after
  // being switched on is released as well.
  if (!IsVisible()) {
    ReleaseTracking();
  } else {
    // Quiet marks: the parent repaints below and lays its children out on the way.
    SetNeedLayout(true, true);
    if (GetParent() != nullptr) {
      GetParent()->SetNeedLayout(true, true);
    } else if (wndCore_ != nullptr) {
      wndCore_->SetLayoutPending(true);
    }
  }
  OnNotify(kNotifyVisibilityChanged, visible ? 1 : 0);
  InvalidateParent();
}

// Focus and hover are given up while parent and core are still linked, because those steps use
// both. The bus entries go last, so leave handlers can still be reached, unlike in the destructor.
// The sink is cleared again because the virtual calls in between could have set one.
void CxAncestor::Detach() {
  notifySink_ = nullptr;
  ShowToolTip(false);
  KillFocus();
  if (wndCore_ != nullptr) wndCore_->ReleaseControl(this);
  SetChildrenParent(nullptr);
  SetOwnerWindow(nullptr, nullptr);
  SetParent(nullptr);
  notifySink_ = nullptr;
  BusDropOwner(this);
}

/*
 * Holds a window's top-level controls in one ordered list; layout, painting and hit-testing walk
 * it from the front. SetWindow comes first, since adding, layout, painting and dispatch have no
 * effect without a window. Mouse messages record the control under the point as the core's hover
 * control, and wheel and other messages then go to that remembered control. RemoveAll tears every
 * control down but hands only the owned ones to deferred deletion.
 */
#include "uilib/windows/wnd_container.h"

#include <algorithm>

#include "platform/win/win.h"
#include "uilib/base/delay_delete.h"
#include "uilib/windows/ancestor.h"
#include "uilib/render/cx_graphics.h"

namespace {

constexpr UINT kMouseMove = 0x0200;
constexpr UINT kRButtonDblClk = 0x0206;
constexpr UINT kMouseWheel = 0x020A;

// The halves are signed because a captured mouse can lie left of or above the client area:
// 0xFFFE0005 gives x 5, y -2.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<int16_t>(lParam & 0xFFFF),
               static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

}  // namespace

void CxContainer::SetWindow(IWnd* window) {
  window_ = window;
  if (window_ != nullptr && window_->GetWndCore() != nullptr) {
    window_->GetWndCore()->SetControlList(this);
  }
}

void CxContainer::Forget(CxAncestor* control) {
  controls_.remove_if([control](const Entry& e) { return e.control == control; });
}

void CxContainer::NotifyWindowState(int code) {
  for (const Entry& entry : controls_) entry.control->OnWindowState(code);
}

void CxContainer::Insert(CxAncestor* control, bool owned, bool first, CxAncestor* before) {
  if (window_ == nullptr || control == nullptr) return;
  // Done before the duplicate check, so adding a listed control again refreshes its window handle
  // and core but keeps its place and owned flag.
  control->SetOwnerWindow(window_->GetHwnd(), window_->GetWndCore());
  if (Contains(control)) return;
  auto at = controls_.end();
  if (first) {
    at = controls_.begin();
  } else if (before != nullptr) {
    // When before is not listed, find_if returns end and the control is appended.
    at = std::find_if(controls_.begin(), controls_.end(),
                      [before](const Entry& e) { return e.control == before; });
  }
  controls_.insert(at, Entry{control, owned});
}

void CxContainer::AddControl(CxAncestor* control, bool owned, CxAncestor* before) {
  Insert(control, owned, false, before);
}

void CxContainer::AddControlFirst(CxAncestor* control, bool owned) {
  Insert(control, owned, true, nullptr);
}

bool CxContainer::Contains(CxAncestor* control) const {
  return std::any_of(controls_.begin(), controls_.end(),
                     [control](const Entry& e) { return e.control == control; });
}

void CxContainer::RemoveAll() {
  // A control's teardown may run code that adds or removes controls: work on a detached list.
  std::list<Entry> entries = std::exchange(controls_, {});
  for (const Entry& entry : entries) {
    entry.control->Detach();
    int handled = 1;
    entry.control->OnDestroy(0, 0, &handled);
    // Deletion comes last, after OnDestroy has run on the control.
    if (entry.owned) DelayDeleteControl(entry.control);
  }
}

void CxContainer::AttachControls() {
  if (window_ == nullptr) return;
  for (const Entry& entry : controls_) {
    entry.control->SetOwnerWindow(window_->GetHwnd(), window_->GetWndCore());
  }
}

void CxContainer::LayoutControls() {
  if (window_ == nullptr) return;
  RECT client{};
  GetClientRect(window_->GetHwnd(), &client);
  for (const Entry& entry : controls_) entry.control->CalcLayout(CxRect(client, true));
}

CxAncestor* CxContainer::FindByName(const std::wstring& name, bool deep) const {
  for (const Entry& entry : controls_) {
    if (entry.control->GetName() == name) return entry.control;
    if (deep) {
      // The search is depth first: a match inside this control wins over a later top-level control
      // of the same name.
      if (CxAncestor* found = entry.control->FindChildByName(name)) return found;
    }
  }
  return nullptr;
}

CxAncestor* CxContainer::FindControlAt(POINT point) const {
  for (const Entry& entry : controls_) {
    if (!entry.control->IsVisible()) continue;
    if (CxAncestor* found = entry.control->FindAt(&point)) return found;
  }
  return nullptr;
}

CxAncestor* CxContainer::ControlAt(POINT point, bool deep, bool visibleEnabledOnly) const {
  for (const Entry& entry : controls_) {
    CxAncestor* control = entry.control;
    if (visibleEnabledOnly && !(control->IsVisible() && control->IsEnabled())) continue;
    if (!control->GetRect()->ContainsPoint(point.x, point.y)) continue;
    if (!deep) return control;
    // A control whose rect holds the point may still report no hit; the walk then goes on to the
    // next control.
    if (CxAncestor* found = control->HitTest(&point, visibleEnabledOnly)) return found;
  }
  return nullptr;
}

bool CxContainer::HasControlAt(int x, int y) const {
  return std::any_of(controls_.begin(), controls_.end(), [x, y](const Entry& e) {
    return e.control->IsVisible() && e.control->GetClassName() != "Static" &&
           e.control->GetRect()->ContainsPoint(x, y);
  });
}

// The result is inverted against the handler's: true means the message is still unhandled, which
// includes having no window, core or target.
bool CxContainer::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  CxWndCore* core = window_ != nullptr ? window_->GetWndCore() : nullptr;
  if (core == nullptr) return true;
  CxAncestor* target = nullptr;
  if (msg >= kMouseMove && msg <= kRButtonDblClk) {
    target = ControlAt(PointOf(lParam), true, true);
    // Also set when nothing is hit, so a null target clears the hover control.
    core->SetHover(target);
  } else if (msg == kMouseWheel) {
    // The wheel message carries screen coordinates, unlike the moves and clicks above, so the
    // hover control is used instead of a hit test.
    CxAncestor* hover = core->GetHover();
    if (hover != nullptr && hover->IsEnabled()) target = hover;
  } else {
    CxAncestor* hover = core->GetHover();
    if (hover != nullptr && hover->IsInteractive() && hover->IsVisible()) target = hover;
  }
  // The wheel branch tests only for enabled, so visibility is checked here.
  if (target == nullptr || !target->IsVisible()) return true;
  int handled = 1;
  // OnMessage returning 0 counts as not handled; the handled flag is not read back.
  return target->OnMessage(msg, wParam, lParam, &handled) == 0;
}

void CxContainer::PaintControls(CxGraphics& g) {
  if (window_ == nullptr) return;
  const CxRect paint = g.GetPaintRect();
  const RECT clip = paint.ToRect();
  // A control's paint may change the list (a lazily built child): walk a snapshot.
  std::vector<CxAncestor*> controls;
  for (const Entry& entry : controls_) controls.push_back(entry.control);
  for (CxAncestor* control : controls) {
    if (control->IsVisible()) control->Paint(&g, paint, clip, nullptr);
  }
  if (CxWndCore* core = window_->GetWndCore()) core->SetLayoutPending(false);
}

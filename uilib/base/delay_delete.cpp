#include "uilib/base/delay_delete.h"

#include <utility>

#include "uilib/base/posted_items.h"
#include "uilib/base/process_state.h"
#include "uilib/base/timer_registry.h"

namespace {

constexpr char kDelayDeleteName[] = "DelayDelete";
constexpr UINT kDelayDeletePeriod = 50;

void EnsureDelayDeleteTimer() {
  NamedTimerSet(kDelayDeleteName, nullptr, kLibraryTimerId, kDelayDeletePeriod, DelayDeleteProc);
}

}  // namespace

void DelayDeleteWindow(CxWndSetHooks* window) {
  if (window == nullptr) return;
  window->Close();
  g_delayedWindows.push_back(window);
  EnsureDelayDeleteTimer();
}

void DelayDeleteControl(CxAncestorHooks* control) {
  if (control == nullptr) return;
  control->Detach();
  int handled = 1;
  control->OnDestroy(0, 0, &handled);
  g_delayedControls.push_back(control);
  EnsureDelayDeleteTimer();
}

void DelayDeleteProc(HWND, UINT, UINT_PTR, DWORD) {
  // Deletions queued while this pass runs land in the emptied lists and start the next pass.
  std::list<CxAncestorHooks*> controls = std::exchange(g_delayedControls, {});
  std::list<CxWndSetHooks*> windows = std::exchange(g_delayedWindows, {});
  NamedTimerKill(kDelayDeleteName);
  for (CxAncestorHooks* control : controls) {
    // A message still queued for a live window names the control: keep it for a later pass.
    if (IsPostedItemPinned(control)) {
      g_delayedControls.push_back(control);
      continue;
    }
    if (!IsWindow(control->GetOwnerHwnd())) control->SetOwnerWindow(nullptr, nullptr);
    delete control;
  }
  // Deleting through the settings part destroys the whole window or dialog object, whichever
  // IsDialog would name.
  for (CxWndSetHooks* window : windows) delete window;
  if (!g_delayedControls.empty()) EnsureDelayDeleteTimer();
}

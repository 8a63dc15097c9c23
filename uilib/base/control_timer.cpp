/*
 * Serves the timers of many controls from one shared named timer: each tick walks the registered
 * controls and sends WM_TIMER to those whose interval has run out. AddControlTimer starts the
 * timer and records the control, ControlTimerProc reads and restamps the records, and
 * RemoveControlTimer kills the timer once the map is empty.
 */
#include "uilib/base/control_timer.h"

#include <memory>
#include <vector>

#include "uilib/base/process_state.h"
#include "uilib/base/timer_registry.h"

namespace {

constexpr char kControlTimerName[] = "TIMER_CTRL_SET";
constexpr UINT kControlTimerPeriod = 10;

}  // namespace

UINT_PTR AddControlTimer(CxAncestorHooks* control, UINT_PTR fallback, DWORD interval) {
  if (g_controlTimers.count(control) != 0) return fallback;
  UINT_PTR timer = NamedTimerSet(kControlTimerName, nullptr, kLibraryTimerId, kControlTimerPeriod,
                                 ControlTimerProc);
  if (timer == 0) return 0;
  auto record = std::make_unique<StControlTimer>();
  record->control = control;
  record->interval = interval;
  g_controlTimers[control] = std::move(record);
  return timer;
}

void RemoveControlTimer(CxAncestorHooks* control) {
  g_controlTimers.erase(control);
  if (g_controlTimers.empty()) NamedTimerKill(kControlTimerName);
}

void ControlTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  DWORD now = GetTickCount();
  // A control's timer handler may add or remove registrations (its own included), so the walk
  // goes over a snapshot and looks each control up again before and after its call.
  std::vector<CxAncestorHooks*> controls;
  controls.reserve(g_controlTimers.size());
  for (const auto& entry : g_controlTimers) controls.push_back(entry.first);
  for (CxAncestorHooks* control : controls) {
    auto found = g_controlTimers.find(control);
    if (found == g_controlTimers.end() || found->second->control == nullptr) continue;
    StControlTimer& record = *found->second;
    // Unsigned subtraction stays right when GetTickCount wraps to 0. The comparison is strict:
    // with interval 10, a difference of 10 still waits and 11 fires.
    if (now - record.lastTick <= record.interval) continue;
    int handled = 1;
    control->OnMessage(WM_TIMER, id, static_cast<LPARAM>(record.interval), &handled);
    // The handler may have removed the control, leaving record dangling, so it is not used again.
    // Stamping after the call counts the next interval from the handler's end.
    found = g_controlTimers.find(control);
    if (found != g_controlTimers.end()) found->second->lastTick = GetTickCount();
  }
}

#include "uilib/base/global_timer.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "uilib/base/process_state.h"
#include "uilib/base/timer_registry.h"

namespace {

constexpr char kGlobalTimerName[] = "GLOBAL_TIMER";
// The shortest pass interval: the pace of tasks with interval 0 (animations).
constexpr DWORD kGlobalTimerPeriod = 5;

// When the armed timer's next pass falls (tick count); meaningful while the timer exists.
DWORD g_nextPass = 0;

StTimerTask* FindTask(int key, int owner) {
  auto found = g_globalTasks.find(FormatTimerKey(owner, key));
  return found == g_globalTasks.end() ? nullptr : found->second.get();
}

// UI thread. The timer is armed for the nearest due task only, so the thread sleeps while
// nothing is due instead of passing every few milliseconds.
void ArmFor(DWORD delay) {
  delay = std::max(delay, kGlobalTimerPeriod);
  NamedTimerKill(kGlobalTimerName);
  if (NamedTimerSet(kGlobalTimerName, nullptr, kLibraryTimerId, delay, GlobalTimerProc) != 0)
    g_nextPass = GetTickCount() + delay;
}

// Brings the next pass forward to within delay, unless it falls earlier already. Only on a UI
// thread: a timer belongs to the thread that sets it, and a task stored elsewhere waits for a UI
// thread's pass.
void ArmWithin(DWORD delay) {
  if (!g_timerRegistry.IsUiThread(GetCurrentThreadId())) return;
  const bool armed = g_timerRegistry.Has(kGlobalTimerName);
  if (armed && static_cast<int32_t>(g_nextPass - (GetTickCount() + delay)) <= 0) return;
  ArmFor(delay);
}

}  // namespace

bool SetGlobalTimer(int key, StTimerTask* task, int owner) {
  std::unique_ptr<StTimerTask> incoming(task);
  if (key == 0 || !incoming) return false;
  std::unique_ptr<StTimerTask>& slot = g_globalTasks[FormatTimerKey(owner, key)];
  if (slot) {
    slot->Assign(*incoming);
  } else {
    slot = std::move(incoming);
  }
  ArmWithin(slot->DueIn(GetTickCount()));
  return true;
}

void KillGlobalTimer(int key, int owner) {
  if (StTimerTask* task = FindTask(key, owner)) {
    task->SetStopped(true);
    // A pass soon deletes it, rather than at the time it was next due.
    ArmWithin(0);
    return;
  }
  g_timerThread.KillTask(key, owner);
}

StTimerTask* GetGlobalTimerTask(int key, int owner) {
  StTimerTask* task = FindTask(key, owner);
  return task != nullptr && !task->IsStopRequested() ? task : nullptr;
}

bool IsGlobalTimerStopped(int key, int owner) {
  StTimerTask* task = FindTask(key, owner);
  return task == nullptr || task->IsStopRequested();
}

bool IsGlobalTimerFree(int key, int owner) {
  StTimerTask* task = FindTask(key, owner);
  return task == nullptr || task->IsStopped();
}

void GlobalTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // A task's callback may run a nested loop that enters this pass again; the entry being ticked is
  // in its tick and so never erased underneath this walk, and map erasure leaves other iterators
  // valid.
  for (auto it = g_globalTasks.begin(); it != g_globalTasks.end();) {
    if (it->second->IsStopped()) {
      it = g_globalTasks.erase(it);
    } else {
      it->second->Tick(GetTickCount());
      ++it;
    }
  }
  if (g_globalTasks.empty()) {
    NamedTimerKill(kGlobalTimerName);
    return;
  }
  const DWORD now = GetTickCount();
  DWORD next = 0xFFFFFFFF;
  for (const auto& [key, task] : g_globalTasks) next = std::min(next, task->DueIn(now));
  ArmFor(next);
}

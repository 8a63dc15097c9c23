#include "uilib/base/global_timer.h"

#include <memory>

#include "uilib/base/process_state.h"
#include "uilib/base/timer_registry.h"

namespace {

constexpr char kGlobalTimerName[] = "GLOBAL_TIMER";
constexpr UINT kGlobalTimerPeriod = 5;

StTimerTask* FindTask(int key, int owner) {
  auto found = g_globalTasks.find(FormatTimerKey(owner, key));
  return found == g_globalTasks.end() ? nullptr : found->second.get();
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
  NamedTimerSet(kGlobalTimerName, nullptr, kLibraryTimerId, kGlobalTimerPeriod, GlobalTimerProc);
  return true;
}

void KillGlobalTimer(int key, int owner) {
  if (StTimerTask* task = FindTask(key, owner)) {
    task->SetStopped(true);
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
  if (g_globalTasks.empty()) NamedTimerKill(kGlobalTimerName);
}

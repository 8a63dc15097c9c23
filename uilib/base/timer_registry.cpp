/*
 * Keeps timers under text names, together with the set of threads allowed to create them. A
 * thread's id must be registered before Set will create a timer on that thread. The free functions
 * forward to the one process-wide registry.
 */
#include "uilib/base/timer_registry.h"

#include "uilib/base/process_state.h"

void CxTimerRegistry::RegisterUiThread(DWORD threadId) {
  std::lock_guard<std::mutex> guard(threadsMutex_);
  uiThreads_.insert(threadId);
}

bool CxTimerRegistry::IsUiThread(DWORD threadId) const {
  std::lock_guard<std::mutex> guard(threadsMutex_);
  return uiThreads_.count(threadId) != 0;
}

UINT_PTR CxTimerRegistry::Set(const std::string& name, HWND window, UINT_PTR id, UINT elapse,
                              TIMERPROC proc) {
  auto found = named_.find(name);
  // The new window, period and procedure are ignored here; to change a timer's period, kill its
  // name first.
  if (found != named_.end()) return found->second;
  if (!IsUiThread(GetCurrentThreadId())) return 0;
  UINT_PTR timer = SetTimer(window, id, elapse, proc);
  named_[name] = timer;
  return timer;
}

bool CxTimerRegistry::Kill(const std::string& name) {
  auto found = named_.find(name);
  if (found != named_.end()) {
    // A stored 0 means SetTimer failed, so there is no timer to kill and only the name is dropped.
    if (found->second != 0) KillTimer(nullptr, found->second);
    named_.erase(found);
  }
  return true;
}

bool CxTimerRegistry::Has(const std::string& name) const { return named_.count(name) != 0; }

void RegisterUiThread(DWORD threadId) { g_timerRegistry.RegisterUiThread(threadId); }

UINT_PTR NamedTimerSet(const std::string& name, HWND window, UINT_PTR id, UINT elapse,
                       TIMERPROC proc) {
  return g_timerRegistry.Set(name, window, id, elapse, proc);
}

bool NamedTimerKill(const std::string& name) { return g_timerRegistry.Kill(name); }

#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/win/win.h"

// The id the library's window-less timers are requested with: 0, so the system always picks a
// new id. A fixed id would reset any other window-less timer of the thread that happens to
// carry that number.
constexpr UINT_PTR kLibraryTimerId = 0;

// The set of UI threads and the named window-less timers. One process-wide instance
// (process_state.h). The named-timer map belongs to the UI thread; the UI-thread set may be read
// from any thread, so that other threads are refused safely.
class CxTimerRegistry {
 public:
  CxTimerRegistry() = default;
  CxTimerRegistry(const CxTimerRegistry&) = delete;
  CxTimerRegistry& operator=(const CxTimerRegistry&) = delete;

  // Any thread. Nothing unregisters a thread.
  void RegisterUiThread(DWORD threadId);
  // Any thread.
  bool IsUiThread(DWORD threadId) const;

  // UI thread. An existing name answers its stored id and does nothing else. On a thread that is
  // not a UI thread answers 0 and creates nothing. Otherwise SetTimer's result is stored under
  // the name (0 included: the name then answers 0 until it is killed) and returned.
  UINT_PTR Set(const std::string& name, HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
  // UI thread. Kills a present name's timer and forgets the name; true in every case.
  bool Kill(const std::string& name);
  // UI thread. Whether a timer is stored under the name.
  bool Has(const std::string& name) const;

 private:
  mutable std::mutex threadsMutex_;
  std::set<DWORD> uiThreads_;
  std::map<std::string, UINT_PTR> named_;
};

// The process-wide registry's operations, under the names the library's callers use.
void RegisterUiThread(DWORD threadId);
UINT_PTR NamedTimerSet(const std::string& name, HWND window, UINT_PTR id, UINT elapse,
                       TIMERPROC proc);
bool NamedTimerKill(const std::string& name);

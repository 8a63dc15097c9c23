#pragma once

#include <functional>

#include "platform/win/win.h"
#include "uilib/base/timer_registry.h"

namespace uitest {

inline void WakeProc(HWND, UINT, UINT_PTR, DWORD) {}

// Runs the calling thread's GetMessage loop until done() holds or timeoutMs pass; a 10 ms timer
// of its own keeps GetMessage returning so the condition is checked. True when done() held.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000) {
  UINT_PTR wake = SetTimer(nullptr, 0, 10, WakeProc);
  DWORD start = GetTickCount();
  bool reached = done();
  MSG msg;
  while (!reached && GetTickCount() - start < timeoutMs && GetMessage(&msg, nullptr, 0, 0)) {
    DispatchMessage(&msg);
    reached = done();
  }
  KillTimer(nullptr, wake);
  return reached;
}

// Runs the loop for ms milliseconds.
inline void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

// Makes the calling thread a UI thread of the library.
inline void BecomeUiThread() { RegisterUiThread(GetCurrentThreadId()); }

}  // namespace uitest

#pragma once

#include "platform/win/win.h"
#include "uilib/base/ancestor_hooks.h"

// A control's registration with the shared "TIMER_CTRL_SET" timer (every 10 ms).
struct StControlTimer {
  CxAncestorHooks* control = nullptr;
  int reserved = 0;
  // 0 at registration, so the first pass after it fires at once.
  DWORD lastTick = 0;
  DWORD interval = 10;
};

// UI thread. Registers the control to get WM_TIMER every interval ms through OnMessage. A control
// registered already keeps its interval and gets fallback back. Answers the shared timer's id, or
// 0 when it cannot run (not a UI thread), and then registers nothing.
UINT_PTR AddControlTimer(CxAncestorHooks* control, UINT_PTR fallback, DWORD interval);
// UI thread. Drops the control's registration; the shared timer stops with the last one. A control
// removes its registration before it is deleted.
void RemoveControlTimer(CxAncestorHooks* control);

// The TIMERPROC of "TIMER_CTRL_SET".
void ControlTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

#pragma once

#include "platform/win/win.h"
#include "uilib/base/ancestor_hooks.h"
#include "uilib/base/wnd_set_hooks.h"

// Deferred deletion: windows and controls that must outlive the message that ends them are
// deleted by the "DelayDelete" timer 50 ms later, on the UI thread, outside their own handling.

// UI thread. Takes ownership of the window object behind window; nothing for null. Closes the
// window (when it still exists) and queues the object.
void DelayDeleteWindow(CxWndSetHooks* window);
// UI thread. Takes ownership of control; nothing for null. Detaches it, runs its OnDestroy and
// queues it.
void DelayDeleteControl(CxAncestorHooks* control);

// The TIMERPROC of "DelayDelete": deletes the queued controls, then the queued windows.
void DelayDeleteProc(HWND window, UINT message, UINT_PTR id, DWORD time);

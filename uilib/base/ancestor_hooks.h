#pragma once

#include "platform/win/win.h"
#include "uilib/base/modal_state.h"

class CxWndCore;

// The part of a control that the foundation calls: deferred deletion, control timers and the
// signal bus. The control base derives from it; the slots keep the control base's names so its
// overrides land here. UI thread only. Deleting through this base destroys the whole control.
class CxAncestorHooks {
 public:
  virtual ~CxAncestorHooks() = default;

  // The control's message dispatch; handled is preset by the caller. Control timers pass
  // WM_TIMER with the shared timer id and the control's interval.
  virtual int OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) = 0;
  // Teardown handler; deferred deletion calls it with zero arguments.
  virtual int OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) = 0;
  // Owner window and its core (not owned); deferred deletion clears both once the window is gone.
  virtual void SetOwnerWindow(HWND window, CxWndCore* core) = 0;
  virtual HWND GetOwnerHwnd() = 0;
  // Leaves the parent, the window core and the bus.
  virtual void Detach() = 0;
  // The modal flag of the owner window's core, null without one; the bus reads it to deliver at
  // once while the window runs modally (CxWndCore derives from CxModalState).
  virtual CxModalState* GetModalState() = 0;
};

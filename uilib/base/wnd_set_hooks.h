#pragma once

#include "platform/win/win.h"

// The part of a window's settings interface (CxWndSet) that deferred deletion calls. Windows
// and dialogs derive from it; deleting through it destroys the whole window or dialog object.
// UI thread only.
class CxWndSetHooks {
 public:
  virtual ~CxWndSetHooks() = default;

  // False for a top-level window, true for a dialog; no other effect.
  virtual bool IsDialog() = 0;
  // Sends WM_CLOSE while the window still exists and returns its result; 0 otherwise.
  virtual LRESULT Close() = 0;
};

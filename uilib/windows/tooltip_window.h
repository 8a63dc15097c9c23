#pragma once

#include <functional>
#include <string>

#include "platform/win/win_types.h"

// The window a control's tooltip shows in. The control base opens and closes it; the window
// that draws the text is a control window of its own (the label popup), so the controls library
// supplies the opener when it is linked. Without one, tooltips do not show. UI thread only.
class CxToolTipWindow {
 public:
  // Replaces the shown text, sizing the window to it.
  virtual void SetToolTipText(const std::wstring& text) = 0;
  // Closes the window without running its gone callback; the window deletes itself.
  virtual void CloseToolTip() = 0;
  virtual HWND GetToolTipHwnd() = 0;

 protected:
  ~CxToolTipWindow() = default;
};

// Opens a tooltip window over owner showing text near the cursor, without taking the focus.
// gone runs when the window is destroyed; the window deletes itself then. Null when no window
// could be made.
using CxToolTipOpener = CxToolTipWindow* (*)(HWND owner, const std::wstring& text,
                                             std::function<void()> gone);

// The opener the control base uses; the controls library sets it at start-up.
void SetToolTipOpener(CxToolTipOpener opener);
CxToolTipOpener GetToolTipOpener();

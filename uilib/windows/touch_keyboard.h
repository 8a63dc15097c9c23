#pragma once

#include <functional>

#include "uilib/base/ctrl_data.h"

// Closing the on-screen (touch) keyboard when an edit loses the focus: at once, or 200 ms
// later through the global task (key 0xFFFF, owner 0), which a new focus can cancel by killing
// the task. UI thread only.

inline constexpr int kTouchKeyboardTaskKey = 0xFFFF;
inline constexpr DWORD kTouchKeyboardCloseDelay = 200;

// now: closes at once; else (re)starts the delayed close. Always false.
bool HideTouchKeyboard(bool now);
// Closes the keyboard and ends a pending delayed close. The argument is not read.
void CloseTouchKeyboardWindow(W_L_PARAM& argument);
// A delayed close is pending (window teardown then closes at once).
bool IsTouchKeyboardClosePending();
// What closing does. The default asks the keyboard's window (class "IPTIP_Main_Window", no
// title) to close, when one is on the desktop; a test installs its own. Null restores the
// default.
void SetTouchKeyboardCloser(std::function<void()> closer);

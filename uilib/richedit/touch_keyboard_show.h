#pragma once

#include <functional>

// Showing the on-screen (touch) keyboard when the rich text control takes the focus by touch.
// The desktop here offers no keyboard of its own: by default the keyboard counts as not shown
// and showing it does nothing; the desktop layer or a test installs its own. The closing side
// is uilib/windows/touch_keyboard.h. UI thread only, except the query (any thread).

// 1 when an on-screen keyboard is shown, else 0. Exported by the executable under this plain
// name for the other modules of the process.
extern "C" int IsVirtualKeyboardVisible();

// Cancels a pending delayed close; when the desktop offers a keyboard and none is shown, closes
// a hidden keyboard window and shows the keyboard without waiting.
void ShowTouchKeyboard();

// What the query and showing do; null restores the defaults (not shown, nothing to show).
void SetTouchKeyboardPresence(std::function<bool()> is_shown, std::function<void()> show);

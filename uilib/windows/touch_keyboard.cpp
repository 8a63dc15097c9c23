/*
 * Closes the touch keyboard through a replaceable closer, either directly or from a global timer
 * task. Both ways end in the same function, which also kills the task.
 */
#include "uilib/windows/touch_keyboard.h"

#include "platform/shell/foreign_window.h"
#include "uilib/base/global_timer.h"
#include "uilib/base/timer_task.h"

namespace {

void CloseDesktopKeyboard() { AskForeignWindowToClose("IPTIP_Main_Window", ""); }

// The function-local static is built on first use, so the closer is set whenever it is called.
std::function<void()>& Closer() {
  static std::function<void()> closer = CloseDesktopKeyboard;
  return closer;
}

}  // namespace

void SetTouchKeyboardCloser(std::function<void()> closer) {
  Closer() = closer ? std::move(closer) : CloseDesktopKeyboard;
}

void CloseTouchKeyboardWindow(W_L_PARAM&) {
  Closer()();
  KillGlobalTimer(kTouchKeyboardTaskKey, 0);
}

bool HideTouchKeyboard(bool now) {
  if (now) {
    // Only fills the parameter that the timer callback's signature requires.
    W_L_PARAM unused;
    CloseTouchKeyboardWindow(unused);
    return false;
  }
  auto* task = new StTimerTask(&CloseTouchKeyboardWindow, kTouchKeyboardCloseDelay, W_L_PARAM());
  SetGlobalTimer(kTouchKeyboardTaskKey, task, 0);
  return false;
}

bool IsTouchKeyboardClosePending() { return !IsGlobalTimerStopped(kTouchKeyboardTaskKey, 0); }

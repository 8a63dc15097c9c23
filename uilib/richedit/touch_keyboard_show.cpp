/*
 * Holds the installed query and show callbacks for an on-screen keyboard behind one mutex and runs
 * them on request. Callers copy a callback under the lock and invoke it after the lock is
 * released, so a callback may itself query or install others without deadlock.
 */
#include "uilib/richedit/touch_keyboard_show.h"

#include "uilib/base/global_timer.h"
#include "uilib/windows/touch_keyboard.h"

#include <mutex>

namespace {

struct Presence {
  std::mutex lock;
  std::function<bool()> is_shown;
  std::function<void()> show;
};

Presence& KeyboardPresence() {
  static Presence presence;
  return presence;
}

}  // namespace

void SetTouchKeyboardPresence(std::function<bool()> is_shown, std::function<void()> show) {
  Presence& presence = KeyboardPresence();
  const std::lock_guard hold(presence.lock);
  presence.is_shown = std::move(is_shown);
  presence.show = std::move(show);
}

extern "C" __attribute__((visibility("default"))) int IsVirtualKeyboardVisible() {
  Presence& presence = KeyboardPresence();
  std::function<bool()> is_shown;
  {
    const std::lock_guard hold(presence.lock);
    is_shown = presence.is_shown;
  }
  return is_shown && is_shown() ? 1 : 0;
}

void ShowTouchKeyboard() {
  // Cancelled before the visibility check, because a keyboard already shown is just what a pending
  // close would take away.
  KillGlobalTimer(kTouchKeyboardTaskKey, 0);
  if (IsVirtualKeyboardVisible() == 1) return;
  std::function<void()> show;
  {
    Presence& presence = KeyboardPresence();
    const std::lock_guard hold(presence.lock);
    show = presence.show;
  }
  // A desktop that offers no keyboard has none to close or show.
  if (!show) return;
  W_L_PARAM unused;
  CloseTouchKeyboardWindow(unused);
  show();
}

/*
 * Moves the keyboard focus to an owner window from its children, or on request from elsewhere.
 */
#include "uilib/windows/owner_focus.h"

#include "platform/win/win.h"

void MoveFocusToOwner(HWND owner, bool elsewhere) {
  if (owner == nullptr) return;
  HWND focus = ::GetFocus();
  if (focus != nullptr && ::IsChild(owner, focus)) {
    ::SetFocus(nullptr);
    ::SetFocus(owner);
  } else if (elsewhere && focus != owner) {
    ::SetFocus(owner);
  }
}

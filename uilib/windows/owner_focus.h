#pragma once

#include "platform/win/win_types.h"

// Gives the control's owner window the system keyboard focus when the focus sits in one of its
// child windows (cleared first, so the owner gets a fresh focus-in); with elsewhere also when
// the focus is in any other window. Nothing for a null owner. UI thread.
void MoveFocusToOwner(HWND owner, bool elsewhere);

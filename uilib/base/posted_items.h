#pragma once

#include "platform/win/win_types.h"

// Items named by posted private messages (list and host notifications carry item pointers).
// Each post pins its item for the target window until the message has been dispatched; deferred
// deletion keeps a pinned item alive, so a queued message never names freed memory, and a
// receiver only uses a pointer that one of our own posts pinned. A pin whose window is gone
// (its messages are never dispatched) no longer counts. UI thread only.

void PinPostedItem(HWND target, const void* item);
// Drops one pin of item for target; false when there was none (a pointer no post of ours named).
bool UnpinPostedItem(HWND target, const void* item);
// How many messages naming item are queued for target (or being handled there).
int CountPostedItemPins(HWND target, const void* item);
// A live window still has a message naming item queued.
bool IsPostedItemPinned(const void* item);

#pragma once

#include "platform/win/win_types.h"

class CxAncestor;

// Private messages that name a list item in wParam (WM_CXLIST_*, WM_CXHOST_ITEMCLICK,
// WM_CXHOST_HOTITEM). Posting pins the item so deferred deletion keeps it while the message is
// queued; the receiver takes the message, which unpins it. UI thread only.

// Posts msg (wParam the item) to target; false when the post fails (nothing stays pinned).
bool PostItemMessage(HWND target, UINT msg, CxAncestor* item, LPARAM lParam);
// The item a message received by `self` names, or null when no post of ours named it (a forged
// or stale pointer, which must not be used).
CxAncestor* TakeItemMessage(HWND self, WPARAM wParam);

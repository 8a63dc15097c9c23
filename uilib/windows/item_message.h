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

// Passes an item message that `self` received on to target as msg. The pin of the received
// message moves to the forwarded one; an item no post of ours pinned is passed on unpinned, so
// the final receiver will not take it either. The pointer itself is never used here.
void ForwardItemMessage(HWND self, HWND target, UINT msg, WPARAM item, LPARAM lParam);
// The same as a send: the receiver may take the item while it handles the message; a pin it
// did not take is dropped afterwards. The receiver's answer.
LRESULT SendItemMessage(HWND self, HWND target, UINT msg, WPARAM item, LPARAM lParam);

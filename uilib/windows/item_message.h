#pragma once

#include "platform/win/win_types.h"

class CxAncestor;

// Private messages that name a list item in wParam (WM_CXLIST_*, WM_CXHOST_ITEMCLICK,
// WM_CXHOST_HOTITEM). Posting pins the item so deferred deletion keeps it while the message is
// queued and handled; the pin goes when the message loop has dispatched the message, whoever
// handled it or not, so receivers have nothing to release. UI thread only.

// Posts msg (wParam the item) to target; false when the post fails (nothing stays pinned).
bool PostItemMessage(HWND target, UINT msg, CxAncestor* item, LPARAM lParam);
// The item a message received by `self` names, or null when no post of ours named it (a forged
// or stale pointer, which must not be used). Valid while the message is handled.
CxAncestor* ItemOfMessage(HWND self, WPARAM wParam);

// Passes an item message that `self` received on to target as msg. The forwarded post pins the
// item again; an item no post of ours pinned is passed on unpinned, so the final receiver will
// not use it either. The pointer itself is never used here.
void ForwardItemMessage(HWND self, HWND target, UINT msg, WPARAM item, LPARAM lParam);
// The same as a send: the item stays pinned for target while it handles the message. The
// receiver's answer.
LRESULT SendItemMessage(HWND self, HWND target, UINT msg, WPARAM item, LPARAM lParam);

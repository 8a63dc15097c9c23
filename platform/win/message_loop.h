#pragma once

// Retrieving and dispatching messages, and SendMessage. Every retrieval first serves the
// sends that other threads are waiting on, then answers posted messages, then WM_QUIT, then
// due timers; while nothing is there the thread's GLib context is turned, so GTK, GDK and
// GStreamer sources run inside the same loop (nested loops included).

#include "platform/win/win_types.h"

// Calling thread: blocks until a message matching the filter is there and removes it.
// Filter: hwnd null = any message, (HWND)-1 = thread messages only, else that window's;
// first = last = 0 = every number. 0 when the message is WM_QUIT, non-zero otherwise.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);

// Calling thread: like GetMessage without blocking (turns the GLib context once when nothing
// is queued). PM_REMOVE removes the message, PM_NOREMOVE leaves it. FALSE when none.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlags);

// Calling thread: key-down messages of a window that translates keys produce character
// messages; TRUE when it did. Message-only windows take no keyboard input.
BOOL TranslateMessage(const MSG* msg);

// Calling thread: WM_TIMER carrying a live timer's proc in lParam calls that proc; a
// message for a window of this thread calls its procedure. Answers the procedure's result,
// 0 for anything else (thread messages, destroyed windows).
LRESULT DispatchMessage(const MSG* msg);

// Any thread. The window's own thread: calls its procedure directly. Another thread: waits
// until the owner's loop has run it (serving sends to the caller meanwhile) and answers its
// result. 0 at once when hwnd is not a window, or when the owner's loop has ended or ends
// before it gets to the message.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// SendMessage bounded in time: on the window's own thread a direct call (never times out);
// otherwise waits at most `timeout` ms (serving sends to the caller meanwhile). Answers
// non-zero with the result in *result when the message was handled, 0 on time-out or when hwnd
// is not a window. `flags` (SMTO_*) are accepted and change nothing.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, DWORD_PTR* result);

// The W spellings of the platform's calls.
inline LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(hwnd, message, wParam, lParam);
}

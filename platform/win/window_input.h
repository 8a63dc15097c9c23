#pragma once

// Focus, activation, capture, mouse tracking, cursors and key state of the host windows.
// Input comes in once, from GDK events of the host windows, and is turned into the platform's
// messages: client mouse messages carry client coordinates in lParam (signed 16-bit halves) and
// MK_* keys in wParam; WM_NCHITTEST is sent before every pointer press and motion (lParam =
// screen point), WM_SETCURSOR on motion; a second press of the same button inside the
// double-click time and distance comes as WM_xBUTTONDBLCLK when the class has CS_DBLCLKS; keys
// come as WM_KEYDOWN/WM_KEYUP (WM_SYSKEY* with Alt) with a VK_* code, characters as WM_CHAR
// (one code point) through TranslateMessage or the focused window's input method. Wheel:
// WM_MOUSEWHEEL (delta in the high word, ±120 a notch, smooth scrolling summed) to the focus
// window's top-level when the pointer is outside all windows, else to the window under the
// pointer; lParam holds the screen point. All functions run on the UI thread.

#include "platform/win/input_constants.h"
#include "platform/win/win_types.h"

// Keyboard focus: the window that gets key messages. SetFocus sends WM_KILLFOCUS(new) to the
// old focus window and WM_SETFOCUS(old) to the new one and activates the new one's top-level;
// null removes the focus from our windows. Answers the previous focus window (null when none,
// or when hwnd is not an enabled window of this thread, in which case nothing changes).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The active top-level window of this thread (the one whose top-level has the toolkit focus, or
// was last activated by us), null when none. Activation changes send WM_NCACTIVATE and
// WM_ACTIVATE (WA_ACTIVE / WA_INACTIVE, lParam the other window) to both windows.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetForegroundWindow();

// Capture (no seat grab is ever taken): while set, pointer messages of this process go to the
// capture window in its client coordinates, even outside it (negative coordinates included,
// as far as the implicit pointer grab of a pressed button or the pointer over one of our windows
// delivers them). The previous holder gets WM_CAPTURECHANGED(lParam = new holder). The capture
// ends at ReleaseCapture, when its window is destroyed, hidden or disabled, and on a lost grab.
// Answers the previous capture window.
HWND SetCapture(HWND hwnd);
HWND GetCapture();
// Sends WM_CAPTURECHANGED(0) to the holder. TRUE.
BOOL ReleaseCapture();

struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;  // TME_LEAVE | TME_HOVER | TME_CANCEL | TME_QUERY
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = HOVER_DEFAULT;  // ms
};
// TME_LEAVE: one WM_MOUSELEAVE when the pointer leaves the window's client area (at once when it
// is not over it now; while the window holds the capture, the leave waits for ReleaseCapture).
// TME_HOVER: one WM_MOUSEHOVER (wParam MK_* keys, lParam client point) once the pointer has rested
// within a 4 x 4 box for dwHoverTime. Each is one-shot and armed again by the next call; TME_CANCEL
// disarms the flags given; TME_QUERY fills the record with what is armed. FALSE when hwndTrack is
// not a window of this thread.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// The pointer position on the screen (the last one seen in an event of ours, read from the
// display when none has come yet). FALSE without a display.
BOOL GetCursorPos(POINT* point);
// Moves the pointer (tests and nothing else use it). FALSE without a display.
BOOL SetCursorPos(int x, int y);

// A standard cursor (instance null, name IDC_*); the handles live for the process. Null for an
// unknown name.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Shows the cursor over the window the pointer is in until the next WM_SETCURSOR (whose default
// sets the class cursor over the client area and the resize cursors over the HT* zones).
// Answers the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The extra word of the mouse message being dispatched: 0xFF515700 | id for input made by a pen
// or touch screen (or emulated from one), 0 for a mouse. SetMessageExtraInfoForTesting sets the
// word the next mouse messages carry until it is set back to 0.
LPARAM GetMessageExtraInfo();
void SetMessageExtraInfoForTesting(LPARAM extra);

// High bit set while the key (VK_*) is down, low bit toggled (caps lock), as of the last key or
// pointer event taken from the queue.
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);

// The double-click time in ms (the toolkit's setting).
UINT GetDoubleClickTime();

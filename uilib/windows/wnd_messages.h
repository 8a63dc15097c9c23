#pragma once

#include "platform/win/win_types.h"

// The UI library's private window messages. They exist only in our in-process queues: nothing
// from outside the process (X client messages, sockets, D-Bus) is ever turned into them.

// A list view's hot item changed: wParam the item, lParam 1 entered / 0 left.
inline constexpr UINT WM_CXLIST_HOTITEM = 1232;
// A list item was released with the left button: wParam the item, lParam its parent control.
inline constexpr UINT WM_CXLIST_CLICK = 1234;
// A list item was double-clicked or got Enter: wParam the item, lParam the enclosing list.
inline constexpr UINT WM_CXLIST_DBLCLK = 1235;
// A list item was released with the right button: wParam the item, lParam its parent control.
inline constexpr UINT WM_CXLIST_RBUTTONUP = 1236;
// The mouse rests over a list item: wParam the item.
inline constexpr UINT WM_CXLIST_HOVER = 1237;
// Host notifications to the notify window of a popup host or dialog host.
inline constexpr UINT WM_CXHOST_ITEMCLICK = 1425;   // wParam item, lParam host window
inline constexpr UINT WM_CXHOST_KILLFOCUS = 1426;   // wParam host window, lParam as WM_KILLFOCUS
inline constexpr UINT WM_CXHOST_HOTITEM = 1427;     // as WM_CXLIST_HOTITEM
inline constexpr UINT WM_CXHOST_MOUSELEAVE = 1428;  // wParam host window
inline constexpr UINT WM_CXHOST_MOUSEENTER = 1429;  // wParam host window
// Deferred repaint of a window's back buffer (posted at most once while one is pending).
inline constexpr UINT WM_CXPAINT = 1501;
// wParam non-zero starts the 10 ms animation timer, zero stops it.
inline constexpr UINT WM_CXANIMATE = 1502;
inline constexpr UINT WM_CXMENU_SETFOCUS = 1530;
// Runs a task on the window's thread; see PostWindowTask.
inline constexpr UINT WM_CXRUNTASK = 2566;
inline constexpr UINT WM_CXMENU_CLOSE = 3208;
// SetWindowPos on the window's thread; wParam points at a CxWindowPosRecord.
inline constexpr UINT WM_CXSETWINDOWPOS = 0x1301;
// WM_CXD3DFALLBACK (0x1302) is declared with the Direct3D device that sends it.
inline constexpr UINT WM_CXUPDATELAYERED = 0x1303;
inline constexpr UINT WM_CXTRAY = 0x8002;

// The window timer that posts WM_CXPAINT every 10 ms while a window animates.
inline constexpr UINT_PTR kAnimateTimerId = 3354;
inline constexpr UINT kAnimateTimerPeriod = 10;

// The record WM_CXSETWINDOWPOS carries.
struct CxWindowPosRecord {
  HWND insertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};

#pragma once

// Host windows: windows with a screen presence, one GdkWindow each (a GtkWindow for a
// top-level or popup, a child widget inside the parent's window for WS_CHILD). Every function
// here runs on the window's own thread (the UI thread) unless it says otherwise; coordinates
// are device pixels (the toolkit's own scaling is off), screen-relative unless named "client".

#include <string>

#include "platform/win/win_types.h"
#include "platform/win/window_styles.h"
#include "platform/win/window_table.h"

// WM_NCCREATE / WM_CREATE lParam points at this record (copied values of the call).
struct CREATESTRUCTW {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  LPCWSTR lpszName = nullptr;
  LPCWSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Calling thread (becomes the window's thread; GTK must be initialised on it — the first host
// window initialises it). Creates a window of a registered class (name or atom). For WS_CHILD,
// parent is the parent (a top-level window: children of children are refused) and (x, y) are its
// client coordinates; `menu` is then the child id. Otherwise parent (may be null) is the owner: the
// window stays above it and is destroyed before it. Sends, in order, WM_NCCREATE
// (FALSE from it fails the creation), WM_NCCALCSIZE, WM_CREATE (-1 fails it), WM_SIZE and WM_MOVE;
// with WS_VISIBLE it is then shown as by ShowWindow(SW_SHOW). Every top-level window gets an RGBA
// visual when the screen has one and is undecorated. Null on failure (unknown class, no display,
// refused creation; in the last case the window got WM_DESTROY and WM_NCDESTROY).
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);

// DestroyWindow (window_table.h) for a host window: hides it, destroys first its owned
// windows, sends WM_DESTROY, destroys its children, then sends WM_NCDESTROY; drops capture,
// focus, activation and tracking it held. May be called from inside the window's own procedure
// (a click handler included): the native window goes at once, events still queued for it are
// dropped, and the handle is invalid from then on.

// SW_HIDE unmaps; SW_SHOW, SW_SHOWNORMAL, SW_RESTORE map (and activate unless the window has
// WS_EX_NOACTIVATE); SW_SHOWNOACTIVATE / SW_SHOWNA map without activating; SW_MAXIMIZE /
// SW_SHOWMAXIMIZED, SW_MINIMIZE / SW_SHOWMINIMIZED ask the window manager. Sends
// WM_SHOWWINDOW(shown, 0) before the change when visibility changes. Answers whether the
// window was visible before (WS_VISIBLE).
BOOL ShowWindow(HWND hwnd, int command);

// Any thread: whether WS_VISIBLE is set on the window and on every parent up to its top-level.
// The stored bit decides, not the X map state.
BOOL IsWindowVisible(HWND hwnd);
// Any thread: minimised / maximised as the host last learnt it.
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// Any thread: whether `child` is a WS_CHILD descendant of `parent` (owned windows are not).
BOOL IsChild(HWND parent, HWND child);

// Any thread: a WS_CHILD window's parent, else the owner of a WS_POPUP window (the platform
// answers the owner there too), else null.
HWND GetParent(HWND hwnd);
// Owner thread: changes a child's parent (a popup's owner). Answers the previous one, null on
// failure.
HWND SetParent(HWND hwnd, HWND newParent);
// Any thread: GW_OWNER (the owner of a top-level window), GW_CHILD (top child), GW_HWNDNEXT /
// GW_HWNDPREV / GW_HWNDFIRST / GW_HWNDLAST among the siblings (top-level windows of the
// process in stacking order, top first). Null when there is none.
HWND GetWindow(HWND hwnd, UINT relation);

// Disabling drops pointer and key input of that window only (no toolkit modal grab); a
// disabled window that had the focus loses it. Sends WM_ENABLE on change. Answers TRUE when
// the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
// Any thread.
BOOL IsWindowEnabled(HWND hwnd);

// Moves, sizes, restacks (HWND_TOP/BOTTOM/TOPMOST/NOTOPMOST or after a window), shows or hides
// (SWP_SHOWWINDOW / SWP_HIDEWINDOW). Sends WM_WINDOWPOSCHANGING (the record may be changed),
// then WM_WINDOWPOSCHANGED, WM_MOVE (client origin) and WM_SIZE (client size) for what changed;
// with CS_HREDRAW | CS_VREDRAW a size change invalidates the client area. For a top-level
// window the window manager may still move it later: those moves come as WM_WINDOWPOSCHANGED /
// WM_MOVE / WM_SIZE too. FALSE when hwnd is not a window of this thread.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// SetWindowPos(hwnd, null, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE (| SWP_NOREDRAW)).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Raises the window to the top and activates it (asks the window manager).
BOOL SetForegroundWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);

// Any thread: the window's rectangle on the screen; FALSE when hwnd is not a window.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Any thread: (0, 0, width, height); the whole window is client area (undecorated windows).
BOOL GetClientRect(HWND hwnd, RECT* rect);
// Any thread: client <-> screen coordinates.
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Any thread: maps points from one window's client coordinates to another's (null = screen).
// Answers the offset: low word dx, high word dy (as 16-bit values); 0 on failure.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Any thread: the visible, enabled-or-not window of this process under the screen point,
// deepest child first (EDIT children included), topmost first; null when none of ours is there.
// Window regions count: a point outside a window's region is not in it.
HWND WindowFromPoint(POINT point);

// The window text (a top-level's title, an EDIT's content). SetWindowTextW sends WM_SETTEXT,
// whose default stores it (an EDIT then sends EN_CHANGE to its parent before returning).
// GetWindowTextW copies up to size - 1 characters and a NUL; answers the characters copied.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, wchar_t* buf, int size);
int GetWindowTextLengthW(HWND hwnd);
// The same without the buffer dance (our own helper): the whole text, empty when none.
std::wstring GetWindowTextString(HWND hwnd);

// 32-bit forms of Get/SetWindowLongPtr (window_table.h) for GWL_STYLE / GWL_EXSTYLE / GWLP_ID.
// Setting GWL_STYLE / GWL_EXSTYLE sends WM_STYLECHANGING / WM_STYLECHANGED and applies the
// bits the host reacts to (window_styles.h) at once.
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);

// Any thread: the id of a child window (GWLP_ID), 0 when none.
int GetDlgCtrlID(HWND hwnd);

// DefWindowProc of a host window (what a procedure hands on what it does not handle itself):
// - WM_CLOSE: DestroyWindow.
// - WM_SYSCOMMAND: SC_MINIMIZE / SC_MAXIMIZE / SC_RESTORE ask the window manager, SC_CLOSE
//   sends WM_CLOSE, SC_MOVE / SC_SIZE start a move / resize drag. Commands of the window manager
//   itself (its close button, its minimise or maximise) come to the window as WM_SYSCOMMAND
//   first; a window whose procedure does not hand the command here keeps its state (the host
//   undoes a minimise or maximise the window manager already made, unless the window was hidden
//   or destroyed meanwhile).
// - WM_NCHITTEST: HTCLIENT inside the window (and its region), HTNOWHERE outside.
// - WM_NCLBUTTONDOWN: HTCAPTION starts a window move, HTLEFT ... HTBOTTOMRIGHT a resize (by
//   the window manager, from the last button press); WM_ENTERSIZEMOVE is sent before the
//   request and WM_EXITSIZEMOVE right after it, since the move itself is asynchronous. Without
//   a window manager nothing moves.
// - WM_NCCALCSIZE: the client area is the whole window. WM_NCACTIVATE: TRUE.
// - WM_SETCURSOR: the class cursor over HTCLIENT, the matching resize cursor over the HT edges;
//   TRUE when it set one.
// - WM_MOUSEWHEEL: a WS_CHILD window (other than an EDIT) hands it to its parent; 0.
// - WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH: the stored window text.
// - WM_GETMINMAXINFO, WM_ERASEBKGND, WM_PAINT (validates), WM_CTLCOLOR*: nothing; 0 (WM_PAINT 0).
// - WM_MOUSEACTIVATE: MA_NOACTIVATE for WS_EX_NOACTIVATE windows, else MA_ACTIVATE.
// Anything else: 0.

inline LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}
inline LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  return CallWindowProc(proc, hwnd, message, wParam, lParam);
}

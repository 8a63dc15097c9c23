#pragma once

// Window classes: a name (or atom) tied to a procedure, class styles, a cursor and a brush.
// Classes are process-wide; the built-in "EDIT" class (atom 0x0081) is always registered.

#include "platform/win/win_types.h"

struct WNDCLASSEXW {
  UINT cbSize = sizeof(WNDCLASSEXW);
  UINT style = 0;  // CS_*
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HCURSOR hIcon = nullptr;    // unused
  HCURSOR hCursor = nullptr;  // shown over the client area unless WM_SETCURSOR sets another
  HBRUSH hbrBackground = nullptr;
  LPCWSTR lpszMenuName = nullptr;
  LPCWSTR lpszClassName = nullptr;
  HCURSOR hIconSm = nullptr;
};

// Any thread: registers the class under lpszClassName (copied). Answers its atom (non-zero),
// 0 when the name is empty or already registered, or the procedure is null.
ATOM RegisterClassExW(const WNDCLASSEXW* wc);

// Any thread: FALSE when no such class exists or a live window still uses it.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Any thread: fills *wc for a registered class (name or MAKEINTRESOURCEW(atom)); answers its
// atom, 0 (wc untouched) when there is none. lpszClassName points at the stored name.
ATOM GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);

// Any thread: copies the window's class name into buf (NUL-terminated, cut to size - 1
// characters); answers the characters copied, 0 when hwnd is not a window.
int GetClassNameW(HWND hwnd, wchar_t* buf, int size);

// Any thread: the class word (GCL_STYLE etc. are not kept; only the class style is asked for).
inline constexpr int GCL_STYLE = -26;
DWORD GetClassLongW(HWND hwnd, int index);

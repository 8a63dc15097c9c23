/*
 * Supplies the numbers that window code and its callers compare in messages, flags and return
 * values; it holds no state. A value has meaning only within its group: 1 is at once VK_LBUTTON,
 * MK_LBUTTON, IDOK and SM_CYSCREEN. Some groups are single bits meant to be combined with OR,
 * others are plain codes to compare for equality, so check which kind a group is before testing or
 * extending it.
 */
#pragma once

// Key, mouse, cursor, dialog, edit, screen and layering constants (the platform's values).

#include "platform/win/win_types.h"

// Virtual keys (WM_KEYDOWN/WM_KEYUP wParam). Letters and digits are their upper-case ASCII.
inline constexpr WPARAM VK_LBUTTON = 0x01;
inline constexpr WPARAM VK_RBUTTON = 0x02;
inline constexpr WPARAM VK_MBUTTON = 0x04;
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
// Shift, Control and Menu (Alt) have these side-neutral codes as well as the left and right ones
// from VK_LSHIFT on. VirtualKeyFromKeyval answers the neutral ones for both sides.
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;
inline constexpr WPARAM VK_PAUSE = 0x13;
inline constexpr WPARAM VK_CAPITAL = 0x14;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_LWIN = 0x5B;
inline constexpr WPARAM VK_RWIN = 0x5C;
inline constexpr WPARAM VK_APPS = 0x5D;
// The keypad digits run on from here without gaps, so digit n is VK_NUMPAD0 + n: 5 is 0x65.
// VirtualKeyFromKeyval depends on this.
inline constexpr WPARAM VK_NUMPAD0 = 0x60;
inline constexpr WPARAM VK_MULTIPLY = 0x6A;
inline constexpr WPARAM VK_ADD = 0x6B;
inline constexpr WPARAM VK_SUBTRACT = 0x6D;
inline constexpr WPARAM VK_DECIMAL = 0x6E;
inline constexpr WPARAM VK_DIVIDE = 0x6F;
inline constexpr WPARAM VK_F1 = 0x70;  // VK_F1 + n - 1 for Fn, up to F24
inline constexpr WPARAM VK_LSHIFT = 0xA0;
inline constexpr WPARAM VK_RSHIFT = 0xA1;
inline constexpr WPARAM VK_LCONTROL = 0xA2;
inline constexpr WPARAM VK_RCONTROL = 0xA3;
inline constexpr WPARAM VK_LMENU = 0xA4;
inline constexpr WPARAM VK_RMENU = 0xA5;
// Stands in wParam for the real key when an input method has handled a key-down.
inline constexpr WPARAM VK_PROCESSKEY = 0xE5;

// Mouse-message key state (wParam low word).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// These bits combine: the left button with Control held is 0x0009. They are not the VK_ codes;
// 0x0004 means Shift here but the middle button as VK_MBUTTON.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// One notch of a wheel. Finer devices may send fractions of it, so a handler that divides by it
// should carry the remainder over: three steps of 40 make one notch.
inline constexpr int WHEEL_DELTA = 120;

// TrackMouseEvent.
inline constexpr DWORD TME_HOVER = 0x00000001;
// Request bits that combine, so hover and leave can be armed together as 0x00000003.
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_NONCLIENT = 0x00000010;
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;  // 400 ms

// Standard cursors for LoadCursorW (hinstance null).
inline LPCWSTR IDC_ARROW = MAKEINTRESOURCEW(32512);
// These pointers carry a resource number in place of an address and must not be dereferenced or
// read as strings. They are inline variables, not constexpr, because a constant expression cannot
// turn an integer into a pointer.
inline LPCWSTR IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR IDC_CROSS = MAKEINTRESOURCEW(32515);
inline LPCWSTR IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline LPCWSTR IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline LPCWSTR IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline LPCWSTR IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline LPCWSTR IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR IDC_NO = MAKEINTRESOURCEW(32648);
inline LPCWSTR IDC_HAND = MAKEINTRESOURCEW(32649);

// Dialog results and WM_GETDLGCODE answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
// The DLGC_ values are bits of one answer: a control that wants arrows and characters returns
// 0x0081. The ID results above are plain codes.
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr DWORD DDC_DISABLE_ALL = 0x0001;

// EDIT notifications (WM_COMMAND high word; low word = the edit's id, lParam = the edit).
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
// Despite its higher number, EN_UPDATE comes before EN_CHANGE for the same edit: it precedes the
// redraw, and EN_CHANGE follows it.
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;
// EDIT messages.
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETREADONLY = 0x00CF;

// SendMessageTimeoutW flags.
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// GetSystemMetrics indices.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
// The virtual screen is the box around all monitors, with the primary's top-left corner at 0, 0.
// Its origin can therefore be negative: a 1920-wide monitor to the left of the primary puts it at
// x = -1920.
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

// Monitors.
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
// The MONITOR_DEFAULTTO values are alternatives, not bits; they choose the answer when a point or
// window lies on no monitor.
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;

// Layered windows.
inline constexpr DWORD ULW_COLORKEY = 0x00000001;
inline constexpr DWORD ULW_ALPHA = 0x00000002;
inline constexpr DWORD ULW_OPAQUE = 0x00000004;
// LWA_ flags belong to SetLayeredWindowAttributes and ULW_ flags to UpdateLayeredWindow. The first
// two agree in value, but ULW_OPAQUE has no LWA_ partner.
inline constexpr DWORD LWA_COLORKEY = 0x00000001;
inline constexpr DWORD LWA_ALPHA = 0x00000002;

// Colours of GetSysColor / class brushes (COLOR_WINDOW + 1).
inline constexpr int COLOR_WINDOWFRAME = 6;
// As a class brush this is passed as 6, which as a bare index would be COLOR_WINDOWFRAME. The
// added 1 keeps colour index 0 distinct from a null brush.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

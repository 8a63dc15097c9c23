#pragma once

// The notification-area icon in the Win32 shape: Shell_NotifyIconW over GTK 3's status icon
// (the XEmbed system tray), shown by any XEmbed tray host. Clicks on the icon reach the window
// named in the record as its callback message with wParam the icon id and lParam the mouse
// message (WM_LBUTTONUP, WM_RBUTTONUP), one per button release. UI thread only.

#include "platform/gfx/gdi_icon.h"
#include "platform/win/win_types.h"

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATAW {
  DWORD cbSize = 0;
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  wchar_t szTip[128] = {};
};

// NIM_ADD shows an icon for (hWnd, uID) with the record's icon and tip, FALSE when that icon
// exists already or no display is open; the tray takes it once the thread's message loop runs.
// NIM_DELETE removes it, FALSE when there was none.
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);

// Whether the icon of (hWnd, uID) sits in a tray host now.
bool IsNotifyIconEmbedded(HWND hwnd, UINT id);
// Where the icon of (hWnd, uID) is on the screen; false when it is not shown.
bool GetNotifyIconRect(HWND hwnd, UINT id, RECT* rect);

// The program's icon resource ("ICON", id) at 32 pixels, null when missing; the caller frees it
// with DestroyIcon.
HICON LoadIconW(HINSTANCE instance, int id);

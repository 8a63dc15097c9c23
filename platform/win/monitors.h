#pragma once

// Screen metrics and monitors of the default display, in device pixels. UI thread.

#include "platform/win/input_constants.h"
#include "platform/win/win_types.h"

struct MONITORINFO {
  DWORD cbSize = sizeof(MONITORINFO);
  RECT rcMonitor;
  RECT rcWork;        // the monitor minus panels the desktop reserves
  DWORD dwFlags = 0;  // MONITORINFOF_PRIMARY
};

// SM_* values of input_constants.h: screen and virtual-screen sizes, the full-screen client
// size (the primary work area), scroll-bar and border sizes of the platform (17, 17, 1, 1),
// double-click box and the monitor count. 0 for other indices or without a display.
int GetSystemMetrics(int index);

// The monitor holding the point / most of the rectangle / the window; for none, null or the
// primary or nearest one by `flags` (MONITOR_DEFAULTTO*).
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
// FALSE for a stale or null monitor.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

// SPI_GETWORKAREA only: the primary monitor's work area into *(RECT*)param. FALSE otherwise.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);

// The screen DPI the host reports (LOGPIXELSX of a window DC) and the library scales by:
// GTK's Xft.dpi, 96 without it, read once on the UI thread when the display is open and kept.
// Tests set another value before the windows they make; 0 goes back to the display's value.
int GetHostScreenDpi();
void SetHostScreenDpiForTesting(int dpi);

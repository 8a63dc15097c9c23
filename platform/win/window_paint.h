#pragma once

// Invalidation and painting of host windows. A window keeps an update region; invalidating
// adds to it and schedules one WM_PAINT, sent after the posted messages and timers of the loop
// have run (the toolkit's draw). WM_PAINT's handler draws with BeginPaint / EndPaint
// (platform/gfx/window_dc.h) into the window's back buffer, which is put on the screen in one
// piece afterwards. A layered window (WS_EX_LAYERED) shows only what UpdateLayeredWindow gave
// it and gets WM_PAINT only from UpdateWindow. UI thread only; erase flags are kept for the
// platform's signature (WM_ERASEBKGND is sent from BeginPaint when one was set).

#include "platform/win/win_types.h"

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;  // bounds of the update region, client coordinates
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};

// Adds rect (null = the whole client area) to the update region. FALSE when hwnd is not a
// window of this thread. Invisible windows keep the region for when they are shown.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Removes rect (null = all) from the update region.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Bounds of the update region in client coordinates; FALSE (and an empty rect) when it is empty.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the update region is not empty; what it paints is on the X
// server (sent, not waited for) when this returns. TRUE.
BOOL UpdateWindow(HWND hwnd);

// SetLayeredWindowAttributes stores a constant alpha (LWA_ALPHA) or colour key (LWA_COLORKEY)
// that the window is shown with; GetLayeredWindowAttributes reports only what was stored.
// FALSE when hwnd lacks WS_EX_LAYERED (Get: or nothing was stored).
BOOL SetLayeredWindowAttributes(HWND hwnd, DWORD colourKey, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, DWORD* colourKey, BYTE* alpha, DWORD* flags);

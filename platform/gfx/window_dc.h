#pragma once

// Device contexts of host windows, window regions and layered frames: the GDI-shaped face of
// platform/win/host_surface.h. UI thread only.

#include "platform/gfx/gdi_objects.h"
#include "platform/win/window_paint.h"

// Begins WM_PAINT: fills *ps (rcPaint = bounds of the update region) and answers a DC on the
// window's back buffer; the update region is then validated. WM_ERASEBKGND(dc) is sent first when
// an erase was asked. The DC is not clipped: the buffer keeps what is drawn anywhere, and
// rcPaint is what goes to the screen. The DC belongs to the paint: give it back with EndPaint,
// which puts rcPaint of the buffer on the screen (the window region still masks it). Null when hwnd
// is not a host window of this thread.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// A DC on the window's back buffer outside WM_PAINT (what is drawn there shows at the next
// paint of that area); GetDC(null) answers a measuring DC of the screen (its LOGPIXELSX is the
// host DPI). Give it back with ReleaseDC. Null when hwnd is not a host window of this thread.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// Adds the region (client coordinates; null = the whole client area) to the update region.
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
// Copies the update region (client coordinates) into `region`, an existing region of the
// caller; answers its complexity, or RGN_ERROR when hwnd is not a host window of this thread.
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);

inline constexpr UINT SW_SCROLLCHILDREN = 0x1;
inline constexpr UINT SW_INVALIDATE = 0x2;
inline constexpr UINT SW_ERASE = 0x4;

// Moves the pixels of `scroll` (null = the client area) by (dx, dy), kept within `clip` (null =
// the client area), and the invalid area there with them. The area no moved pixel covers is
// copied into `update` and its bounds into `updateRect` (either may be null) and, with
// SW_INVALIDATE, added to the update region (to be erased with SW_ERASE). A window that is
// hidden, layered or has no back buffer moves nothing: its whole scrolled area is uncovered.
// Native child windows stay where they are. Answers the uncovered area's complexity, or
// RGN_ERROR when hwnd is not a host window of this thread.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags);

// The window takes ownership of `region` (it is deleted by the window, at the next call or when
// the window is destroyed; the caller must not use it afterwards, even on failure). It becomes
// the window's visible and input shape in window coordinates; null removes the shape. Answers
// non-zero on success.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the window region into `region` (an existing region of the caller); answers its
// complexity (SIMPLEREGION, COMPLEXREGION, NULLREGION) or RGN_ERROR when the window has none.
int GetWindowRgn(HWND hwnd, HRGN region);

// Shows the source DC's pixels at `sourcePoint` (null = 0,0) of `size` (null = keep the window
// size) as the layered window's content at `position` (null = keep), blended as `blend` says
// (AC_SRC_ALPHA: per-pixel alpha; SourceConstantAlpha over it). Only ULW_ALPHA is supported;
// the destination DC and colour key are not used. FALSE when the window lacks WS_EX_LAYERED,
// the screen has no RGBA visual, or the source DC has no surface or is too small.
BOOL UpdateLayeredWindow(HWND hwnd, HDC dst, const POINT* position, const SIZE* size, HDC src,
                         const POINT* sourcePoint, COLORREF key, const BLENDFUNCTION* blend,
                         DWORD flags);

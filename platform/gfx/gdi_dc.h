#pragma once

#include "platform/gfx/gdi_objects.h"

#include <cairo.h>

// Device contexts and bitmaps over cairo image surfaces. UI thread only. Handles returned are
// owned by the caller and given back with DeleteDC / DeleteObject.

// A DC drawing on `surface` (a window back buffer, an off-screen frame); keeps a reference to
// it. Null for a null surface.
HDC CreateDCForSurface(cairo_surface_t* surface);
// A memory DC with no bitmap selected (draws nothing until one is). The model DC is not used:
// every DC here has the same 32-bit format.
HDC CreateCompatibleDC(HDC model);
BOOL DeleteDC(HDC dc);

// The surface a DC draws on, or null (memory DC without a bitmap). The DC keeps ownership.
cairo_surface_t* GetDCSurface(HDC dc);

// A w x h 32-bit bitmap, transparent. Null for a size that is not positive or too large.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A 32-bit top-down DIB section (biHeight < 0, BI_RGB); `bits` receives the pixel memory
// (premultiplied ARGB rows, stride width * 4). Null for other formats, bottom-up sections
// (cairo surfaces run top-down) and sizes that are not accepted.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits, void* section,
                         uint32_t offset);
// A bitmap owning a reference to an existing ARGB32 surface.
HBITMAP CreateBitmapForSurface(cairo_surface_t* surface);
// The surface of a bitmap (owned by the bitmap) or null.
cairo_surface_t* GetBitmapSurface(HBITMAP bitmap);

// Selects a bitmap or font; returns the previous object of that kind (or null). Regions are
// not selectable here.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Frees a bitmap, region or font; FALSE for null or while selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
// Fills a BITMAP record for a bitmap or a LOGFONTW for a font; returns the bytes written, 0 on
// failure.
int GetObjectW(HGDIOBJ object, int size, void* out);

COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// ETO_OPAQUE fills the rectangle with the background colour (opaque alpha). Strings are drawn
// by the text layer's DrawTextW; a call with text returns FALSE after the fill.
BOOL ExtTextOutW(HDC dc, int x, int y, unsigned options, const RECT* rect, const wchar_t* text,
                 unsigned count, const int* dx);

// Copies pixels (SRCCOPY only).
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop);
// Source-over blend with stretching; AC_SRC_ALPHA uses the source's per-pixel alpha, else the
// source counts as opaque. FALSE for empty sizes or DCs without surfaces.
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend);

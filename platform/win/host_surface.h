#pragma once

// What platform/gfx needs of a host window to give it device contexts and layered frames; code
// above platform/ uses the GDI-shaped functions of platform/gfx/window_dc.h instead. UI thread.

#include <cairo.h>

#include "platform/win/win_types.h"

// The back buffer WM_PAINT draws into (client-sized, 32-bit ARGB; RGB for an opaque window), made
// on first use and kept until the size changes; borrowed. Null when hwnd is not a host window of
// this thread.
cairo_surface_t* GetHostBackBuffer(HWND hwnd);
// Begins painting: answers the update region (client coordinates, owned by the caller, may be
// empty) and validates the window; *erase tells whether an erase was asked. Null when hwnd is
// not a host window of this thread.
cairo_region_t* TakeHostUpdateRegion(HWND hwnd, BOOL* erase);
// Ends painting: the back buffer's `painted` region (client coordinates) goes to the screen.
void PresentHostBackBuffer(HWND hwnd, const cairo_region_t* painted);
// Adds to the update region (null = all), as InvalidateRect does.
BOOL InvalidateHostRegion(HWND hwnd, const cairo_region_t* region, BOOL erase);
// A copy of the update region (client coordinates, owned by the caller; may be empty). Null
// when hwnd is not a host window of this thread.
cairo_region_t* CopyHostUpdateRegion(HWND hwnd);
// Moves the back buffer's pixels of `scroll` by (dx, dy), kept within `clip` (client
// coordinates, both cut to the client area), and the update region's part there with them; the
// moved pixels reach the screen with the next frame or present. `uncovered` receives the part
// of scroll ∩ clip that no moved pixel covers. A window that is hidden, layered, painting or
// without a back buffer of its size keeps its pixels: all of scroll ∩ clip is uncovered then.
// FALSE when hwnd is not a host window of this thread.
BOOL ScrollHostBackBuffer(HWND hwnd, int dx, int dy, const cairo_rectangle_int_t& scroll,
                          const cairo_rectangle_int_t& clip, cairo_region_t* uncovered);

// The window region (client = window coordinates): it becomes the window's bounding and input
// shape and limits painting; null removes it. The window keeps its own copy. With redraw the
// window is invalidated.
BOOL SetHostWindowShape(HWND hwnd, const cairo_region_t* region, BOOL redraw);
// A copy of the window region (owned by the caller); null when the window has none.
cairo_region_t* CopyHostWindowShape(HWND hwnd);

// Shows `frame` (32-bit premultiplied ARGB; the part at `source` of `size`) as the whole content
// of a layered window at `position` (null = keep) with `alpha` over it; moves / sizes the window
// when they differ. The window keeps a reference to the frame it shows. FALSE when hwnd lacks
// WS_EX_LAYERED, the screen has no RGBA visual, or the frame is null or too small.
BOOL PresentLayeredFrame(HWND hwnd, cairo_surface_t* frame, const POINT* position, const SIZE* size,
                         const POINT* source, BYTE alpha);
// The frame a layered window shows now (a new reference; the caller destroys it), exactly as
// given to PresentLayeredFrame (cut to the shown part). Null when it shows none. Tests read it.
cairo_surface_t* GetLayeredWindowFrame(HWND hwnd);
// The constant alpha the layered frame is shown with (255 when none).
BYTE GetLayeredWindowFrameAlpha(HWND hwnd);

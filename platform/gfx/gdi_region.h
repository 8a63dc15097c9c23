#pragma once

#include "platform/gfx/gdi_objects.h"

#include <cairo.h>

// Pixel-exact GDI regions over cairo regions. Shapes (ellipses, rounded rectangles, polygons)
// take the pixels whose centres they cover. UI thread only; the caller owns each region and
// frees it with DeleteObject.

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// Rounded rectangle with corner ellipses of w x h; right and bottom are exclusive.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode);
// A region holding a copy of a cairo region (null gives an empty region).
HRGN CreateRgnFromCairo(const cairo_region_t* region);

// dst = a op b (RGN_COPY uses a only); returns the complexity of the result or RGN_ERROR.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int GetRgnBox(HRGN rgn, RECT* box);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL EqualRgn(HRGN a, HRGN b);
// The region's cairo region (owned by the region) or null.
const cairo_region_t* GetRgnCairo(HRGN rgn);

namespace gfx {
// The pixels whose centres lie inside the current path of `cr` (fill rule as set on `cr`),
// in device space, limited to `bounds`. Used for shape regions and path clips.
CairoRegionPtr RegionFromPath(cairo_t* cr, const cairo_rectangle_int_t& bounds);
}  // namespace gfx

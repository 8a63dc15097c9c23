#pragma once

#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_types.h"

// Plain fills on a DC that windows make under their control trees. UI thread only.

// Fills the rectangle with an opaque colour (the DC's background colour becomes `colour`).
void FillSolidRect(HDC dc, RECT rect, COLORREF colour);
// Blends the colour at a constant alpha over `destination`; 255 fills directly. Draws nothing
// when the memory DC or bitmap cannot be made.
void FillRectAlpha(HDC dc, RECT source, RECT destination, COLORREF colour, uint8_t alpha);
// FillRectAlpha of the colour's RGB at its own alpha.
void FillRectAlphaColor(HDC dc, RECT rect, const Gdiplus::Color& colour);

#pragma once

#include "platform/gfx/d2d1.h"
#include "platform/gfx/gdiplus_types.h"
#include "uilib/base/rect.h"

class CxGraphics;

// The Direct2D branches of the drawing primitives. Each draws nothing without a target or
// without its render target, and makes a solid brush for the call. UI thread only.

void DrawCapsuleD2D(CxGraphics& g, int x, int y, int w, int h, int end_width,
                    const Gdiplus::Color& colour, float pen, bool fill);
// A clockwise small arc of `radius` from one point to the other, filled (closed) or stroked
// one pixel wide.
void DrawHalfCircleD2D(ID2D1RenderTarget* target, ID2D1Brush* brush, float from_x, float from_y,
                       float to_x, float to_y, float radius, bool fill);
// An outline: rounded with radii corner + 1 when corner is set, else aliased.
void DrawRectD2D(CxGraphics& g, CxRect rect, const Gdiplus::Color& colour, int corner, int pen);
void FillRectD2D(CxGraphics& g, const CxRect* rect, const Gdiplus::Color& colour, int radius);
// Axis-parallel lines are drawn aliased, others antialiased.
void DrawLineD2D(CxGraphics& g, const Gdiplus::Color& colour, int x1, int y1, int x2, int y2,
                 float width);

#pragma once

#include "platform/gfx/gdiplus.h"
#include "uilib/base/control_records.h"
#include "uilib/base/rect.h"

class CxGraphics;

// Shapes and fills of controls and windows. Each takes the paint pass's render context and
// draws through exactly one back end: Direct3D 9 when a device is live, else Direct2D when a
// target is attached (some shapes draw through GDI+ there), else GDI+. Rectangles are device
// pixels; colours ARGB. UI thread only.

// Vertical gradient; nothing with fewer than 2 stops.
void FillGradientRect(CxGraphics& g, const CxRect* rect, const StGradient* gradient);
void DrawRoundRect(CxGraphics& g, float x, float y, float w, float h, float corner,
                   const Gdiplus::Color& colour, float pen, bool fill, bool one_path);
// A rectangle with semicircular ends; a transparent colour draws nothing.
void DrawCapsule(CxGraphics& g, float x, float y, float w, float h, float end_width,
                 const Gdiplus::Color& colour, float pen, bool fill, bool smooth);
// Sweep 0 draws the whole ellipse, other sweeps an open arc.
void DrawEllipse(CxGraphics& g, const CxRect* rect, const Gdiplus::Color& colour, float pen,
                 float start, float sweep, bool fill);
// A pie; sweep 360 draws the closed ellipse. Nothing on Direct3D 9.
void DrawPie(CxGraphics& g, const CxRect* rect, const Gdiplus::Color& colour, float pen,
             float start, float sweep, bool fill);
void FillRectColor(CxGraphics& g, const CxRect* rect, const Gdiplus::Color* colour);
// An outline whose corners are cut by `corner` pixels (softened by fainter strokes on GDI+).
void DrawRectBorder(CxGraphics& g, RECT rect, const Gdiplus::Color& colour, int corner, int pen,
                    bool smooth);
void DrawLine(CxGraphics& g, const Gdiplus::Color& colour, int x1, int y1, int x2, int y2,
              float width);

// The GDI+ drawing of the operations above.
void FillGradientRectGdiplus(Gdiplus::Graphics& g, const CxRect* rect, const StGradient* gradient);
void DrawRoundRectGdiplus(Gdiplus::Graphics& g, float x, float y, float w, float h, float corner,
                          const Gdiplus::Color& colour, float pen, bool fill, bool one_path);
void DrawCapsuleGdiplus(Gdiplus::Graphics& g, float x, float y, float w, float h, float end_width,
                        const Gdiplus::Color& colour, float pen, bool fill, bool smooth);
void FillRectGdiplus(Gdiplus::Graphics& g, const CxRect* rect, const Gdiplus::Color& colour);
void DrawRectBorderGdiplus(Gdiplus::Graphics& g, int left, int top, int right, int bottom,
                           const Gdiplus::Color& colour, int corner, int pen, bool smooth);
void DrawLineGdiplus(Gdiplus::Graphics& g, const Gdiplus::Color& colour, int x1, int y1, int x2,
                     int y2, float width);

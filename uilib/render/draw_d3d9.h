#pragma once

#include "platform/d3d/d3d9_device.h"
#include "platform/gfx/gdiplus_types.h"
#include "uilib/base/control_records.h"
#include "uilib/base/rect.h"

class CxGraphics;

// The Direct3D 9 branches of the drawing primitives: pre-transformed coloured vertices and
// D3DX lines on the render context's device. Each draws nothing without a live device (or,
// for lines, without the device's line). Coordinates are pixels of the paint surface.
// UI thread only.

// One vertical quad per neighbouring pair of stops, at the stops' positions.
void FillGradientRectD3D9(CxGraphics& g, const CxRect* rect, const StGradient* gradient);
// Filled: a fan over a 64-step circle from `start` to `end` degrees (segments unused).
// Outline: `segments` chords per turn from start while below end, drawn as one polyline.
void DrawArcD3D9(CxGraphics& g, int cx, int cy, int radius, int segments,
                 const Gdiplus::Color& colour, bool fill, float start_degrees, float end_degrees);
void DrawCapsuleD3D9(CxGraphics& g, int x, int y, int w, int h, int end_width,
                     const Gdiplus::Color& colour, float pen, bool fill);
void DrawRoundRectD3D9(CxGraphics& g, int x, int y, int w, int h, int corner,
                       const Gdiplus::Color& colour, float pen, bool fill);
void FillRectD3D9(CxGraphics& g, const CxRect* rect, const Gdiplus::Color& colour);
void FillQuadD3D9(int x, int y, int w, int h, const Gdiplus::Color& colour,
                  IDirect3DDevice9* device);
void DrawRectBorderD3D9(CxGraphics& g, CxRect rect, const Gdiplus::Color& colour, int corner,
                        int pen);
void DrawLineD3D9(CxGraphics& g, const Gdiplus::Color& colour, int x1, int y1, int x2, int y2,
                  float width);

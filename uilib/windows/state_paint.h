#pragma once

#include "platform/gfx/gdiplus.h"
#include "uilib/base/rect.h"

class CxGraphics;
class CxImg;

// The background rect of a control: rect moved in by anchored margins. A negative left or top
// anchors that edge to the far side; a positive right or bottom is an extent from the near
// side; all-zero margins give rect.
CxRect BkRectWithMargins(const CxRect& rect, const CxRect& margins);

// Fills rect with color through the render context's solid fill; alpha 0 leaves it unchanged.
void FillShape(CxGraphics* graphics, const CxRect& rect, Gdiplus::ARGB color);

// Fills rect (left, top, width, height) through a GDI+ region when color's alpha is not 0.
void FillRectRegion(Gdiplus::Graphics* graphics, const RECT& rect, Gdiplus::ARGB color);

// Draws img into rect by an image draw mode the controls share: 2 stretch, 3 tile across, 4-6
// nine-grid over insets, 8 centred, 9/10 three slices (left / middle part stretched), 11
// centre tiled. Any other mode draws nothing.
void DrawImageByMode(CxGraphics& g, const CxRect& rect, CxImg* img, const CxRect* insets, int mode);

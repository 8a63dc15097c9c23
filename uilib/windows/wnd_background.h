#pragma once

#include "uilib/base/rect.h"

class CxGraphics;
class CxImg;

// A window's background image into rect by the settings' mode (1 fixed caps, 2 stretched,
// 3 tiled, 4-6 nine-grid with insets, 7 nine-grid by DPI, 8 centred, 9 three slices when
// narrower else stretched, 11 centre-tiled, anything else nothing). Nothing when not loaded.
void DrawWindowBackgroundImage(CxGraphics& g, const CxRect& rect, CxImg* image, int mode,
                               const CxRect& insets);

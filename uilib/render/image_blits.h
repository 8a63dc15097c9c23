#pragma once

#include "uilib/base/rect.h"

class CxGraphics;
class CxImg;

// An optional notch in the top edge of an automatic nine-grid, as fractions of the image
// width. Only edge 1 (top) is honoured; equal fractions, or from above to, mean no notch.
struct StNineGridNotch {
  float from = 0;
  float to = 0;
  int edge = 1;
};

// Ways of laying an image into a rectangle (left, top, right, bottom, device pixels). All
// reduce to CxImg::Draw and CxImg::DrawPart; a missing or empty image, or one whose size leaves
// nothing to tile, draws nothing (they never divide by zero or loop without advancing).
// UI thread only.

void DrawImageStretch(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img);
// Whole copies at natural size from the left, then the rest from the image's left side.
void DrawImageTileH(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img);
// Corners 1:1, edges tiled, centre by mode (4 stretched, 5 tiled, else none); all-zero insets
// take the automatic nine-grid.
void DrawImageNineGrid(CxGraphics& g, CxRect rect, CxImg* img, const CxRect* insets, int mode,
                       const StNineGridNotch* notch);
// At the DPI-scaled image size, centred.
void DrawImageCentered(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img);
// Caps and a tiled middle of `middle` pixels (0: a third), all stretched to the rect height.
void DrawImageThreeSliceH(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img,
                          int middle);
// The middle drawn once in the centre, the outer thirds tiled outwards to the edges.
void DrawImageCenterTiled(CxGraphics& g, CxRect rect, CxImg* img);
// A 26-pixel left cap and a 5-pixel right cap with the middle tiled between them; images of
// 31 pixels or less have no middle and draw nothing.
void DrawImageSliceFixed(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img);
// Corners of a third (of the image or the rect) scaled by the DPI, edges 1:1 along.
void DrawImageNineGridDpi(CxGraphics& g, int left, int top, int right, int bottom, bool scaled,
                          CxImg* img);
// Stretched into the rect less the insets; all-zero insets draw it centred.
void DrawImageInset(CxGraphics& g, int left, int top, int right, int bottom, CxImg* img,
                    int inset_left, int inset_top, int inset_right, int inset_bottom);
// Corners of a third of the image or of the rect, whichever is smaller; edges tiled, centre
// stretched.
void DrawImageNineGridAuto(CxGraphics& g, int left, int top, int right, int bottom, bool scaled,
                           CxImg* img, const StNineGridNotch* notch);

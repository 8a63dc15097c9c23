#pragma once

#include "platform/gfx/hresult.h"
#include "platform/win/win_types.h"

class CTxtWinHost;
class CxGraphics;
class CxWndCore;

// Where a rich edit's text services draw. The engine draws with cairo straight into the paint's
// own surface on every back-end (GDI, layered, Direct3D and Direct2D frames are all cairo
// surfaces here) and writes correct alpha, so no off-screen copy or alpha repair is needed: what
// is left is choosing the view and the area to draw. UI thread only.
class CxRichSurface {
 public:
  // Draws the host's text services, embedded pictures included, into the paint's surface
  // through a view of it that holds only `clip` within the host's client rectangle (client pixels
  // of the owner window). Nothing without text services or when that area is empty.
  void Draw(CxGraphics* graphics, CTxtWinHost* host, CxWndCore* core, const RECT& clip);

  // Draws the text services into `dc`: the active view while the host is in-place active, else
  // the inactive one. The update area is `rect` within the host's client rectangle; without one
  // it is the client rectangle, limited to the paint area unless the window is layered.
  static HRESULT DrawTextServices(CTxtWinHost* host, HDC dc, CxWndCore* core, const RECT* rect);
};

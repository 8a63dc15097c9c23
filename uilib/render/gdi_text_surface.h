#pragma once

#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_types.h"
#include "uilib/base/rect.h"
#include "uilib/render/text_window.h"

#include <string>

class CxGraphics;

// The DC that GDI text of one run is drawn on. On a normal window it is the context's DC. On a
// layered window GDI's text would leave its pixels transparent, so the run's rectangle is
// copied into a paint-rectangle-sized bitmap, the text drawn there, the alpha of the pixels GDI
// wrote made opaque, and the rectangle blended back on Release. UI thread; one per draw.
class StGdiTextSurface {
 public:
  StGdiTextSurface(CxGraphics& g, bool layered, const CxRect& rect);
  ~StGdiTextSurface();
  StGdiTextSurface(const StGdiTextSurface&) = delete;
  StGdiTextSurface& operator=(const StGdiTextSurface&) = delete;

  // The DC to draw on (transparent background mode), null when the context has none. Owned by
  // the surface until Release.
  HDC GetDC();
  // Repairs and blends back the copy (layered), gives a borrowed DC back and frees the copy.
  // Safe to call twice.
  void Release();
  // The run's rectangle in the coordinates of the DC that GetDC returned.
  RECT GetDrawRect() const;

 private:
  bool layered_;
  CxGraphics& g_;
  CxRect rect_;
  HDC dc_ = nullptr;
  HDC mem_dc_ = nullptr;
  bool borrowed_ = false;
  uint32_t* bits_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_bitmap_ = nullptr;
  CxPoint origin_;  // the copy's top-left in DC coordinates
  int copy_width_ = 0;
};

// The GDI fallback of a run whose font has no GDI+ font: DrawTextW in the brush's colour,
// single line, centred vertically in the box (edges truncated). On a layered window the face
// becomes "NSimSun" (kept in the context's LOGFONT).
void DrawTextRunGdi(CxGraphics& g, const std::wstring& text, const Gdiplus::RectF& box,
                    ITextWindow* window);

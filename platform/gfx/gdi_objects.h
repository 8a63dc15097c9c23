#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"

// The objects behind the GDI handles. Other platform code reads them (a window's back buffer
// is a bitmap; the text layer draws on a DC's surface); code above platform/ uses the handles.

struct GdiObject {
  virtual ~GdiObject() = default;
  int selected_count = 0;  // DCs holding it selected; such an object is not deleted
};

// A 32-bit premultiplied ARGB bitmap.
struct GdiBitmap : GdiObject {
  gfx::CairoSurfacePtr surface;
};

// A pixel-exact region.
struct GdiRegion : GdiObject {
  gfx::CairoRegionPtr region;
};

// A logical font; the text layer turns it into a pango description.
struct GdiFont : GdiObject {
  LOGFONTW logfont;
};

// A device context: draws on the selected bitmap, or on a surface it was made for.
struct GdiDC {
  GdiBitmap* bitmap = nullptr;  // selected bitmap (memory DCs)
  gfx::CairoSurfacePtr target;  // the surface drawn on (the bitmap's or a borrowed one)
  GdiFont* font = nullptr;
  COLORREF bk_color = RGB(255, 255, 255);
  COLORREF text_color = RGB(0, 0, 0);
  int bk_mode = OPAQUE;
  int dpi = 96;

  cairo_surface_t* surface() const { return target.get(); }
};

#pragma once

#include "platform/gfx/image_handles.h"

#include <cairo.h>
#include <pango/pango.h>

#include <memory>

// Owners for the cairo and pango handles of the drawing layer (surfaces and contexts: see
// image_handles.h).
namespace gfx {

struct CairoRegionDestroy {
  void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using CairoRegionPtr = std::unique_ptr<cairo_region_t, CairoRegionDestroy>;

struct CairoPatternDestroy {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDestroy>;

struct FontDescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// A new 32-bit premultiplied ARGB surface cleared to transparent; null when a side is not
// positive or the surface cannot be made.
CairoSurfacePtr CreateArgbSurface(int width, int height);

// Another reference to the same surface (null stays null).
inline CairoSurfacePtr ShareSurface(cairo_surface_t* s) {
  return CairoSurfacePtr(s ? cairo_surface_reference(s) : nullptr);
}

}  // namespace gfx

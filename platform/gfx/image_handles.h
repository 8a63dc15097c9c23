/*
 * Gives C handles scope-bound ownership: each unique_ptr alias pairs a pointer with a stateless
 * deleter that calls the library's own release function. An empty unique_ptr never calls its
 * deleter, so the deleters need no null test.
 */
#pragma once

#include <cairo.h>
#include <glib-object.h>

#include <memory>

namespace gfx {

// Owners for the GObject and cairo handles of the image code.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct CairoSurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;

struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace gfx

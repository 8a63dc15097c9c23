/*
 * Makes ARGB surfaces: from 256 KiB of pixels on, as with 256 x 256, through the recycler, smaller
 * ones straight from cairo.
 */
#include "platform/gfx/cairo_handles.h"

#include "platform/gfx/argb_recycler.h"
#include "platform/gfx/image_pixels.h"

namespace gfx {

CairoSurfacePtr CreateArgbSurface(int width, int height) {
  if (!IsAcceptedImageSize(width, height)) return nullptr;
  if (static_cast<size_t>(width) * static_cast<size_t>(height) * 4 >= kRecycledSurfaceBytes) {
    return CreateRecycledArgbSurface(width, height);
  }
  CairoSurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // On failure cairo returns an error surface, not null.
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return s;
}

}  // namespace gfx

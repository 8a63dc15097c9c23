/*
 * Copies the pixels of a GDI bitmap into a new cairo ARGB surface, which the resulting bitmap
 * object then owns. The factory keeps no state between calls, and a failed copy leaves the
 * caller's out pointer null.
 */
#include "platform/gfx/wic.h"

#include "platform/gfx/gdi_dc.h"

HRESULT IWICBitmap::GetSize(uint32_t* width, uint32_t* height) {
  if (!width || !height) return E_POINTER;
  *width = cairo_image_surface_get_width(surface_.get());
  *height = cairo_image_surface_get_height(surface_.get());
  return S_OK;
}

HRESULT IWICImagingFactory::CreateBitmapFromHBITMAP(HBITMAP bitmap, void*,
                                                    WICBitmapAlphaChannelOption option,
                                                    IWICBitmap** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  cairo_surface_t* src = GetBitmapSurface(bitmap);
  if (!src) return E_INVALIDARG;
  auto copy = gfx::CreateArgbSurface(cairo_image_surface_get_width(src),
                                     cairo_image_surface_get_height(src));
  if (!copy) return E_OUTOFMEMORY;
  cairo_surface_flush(src);
  gfx::CairoPtr cr(cairo_create(copy.get()));
  // Black is painted first and the source is then drawn over it with cairo's default OVER
  // operator, so each pixel ends with alpha 255: a premultiplied ARGB pixel (128, 128, 0, 0)
  // becomes (255, 128, 0, 0).
  if (option == WICBitmapIgnoreAlpha) {
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_paint(cr.get());
  }
  cairo_set_source_surface(cr.get(), src, 0, 0);
  cairo_paint(cr.get());
  auto* result = new IWICBitmap;
  result->surface_ = std::move(copy);
  *out = result;
  return S_OK;
}

HRESULT WICCreateImagingFactory(IWICImagingFactory** out) {
  if (!out) return E_POINTER;
  *out = new IWICImagingFactory;
  return S_OK;
}

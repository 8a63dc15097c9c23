#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/hresult.h"
#include "platform/gfx/ref_counted.h"

// The imaging-component shape the Direct2D path uses: bitmaps made from GDI bitmaps.

enum WICBitmapAlphaChannelOption : uint32_t {
  WICBitmapUseAlpha = 0,
  WICBitmapUsePremultipliedAlpha = 1,
  WICBitmapIgnoreAlpha = 2,
};

class IWICBitmap : public gfx::RefCounted {
 public:
  HRESULT GetSize(uint32_t* width, uint32_t* height);
  // Premultiplied pixels (owned by the bitmap).
  cairo_surface_t* surface() const { return surface_.get(); }

 private:
  friend class IWICImagingFactory;
  gfx::CairoSurfacePtr surface_;
};

class IWICImagingFactory : public gfx::RefCounted {
 public:
  // A copy of the bitmap's pixels; WICBitmapIgnoreAlpha makes them opaque.
  HRESULT CreateBitmapFromHBITMAP(HBITMAP bitmap, void* palette, WICBitmapAlphaChannelOption option,
                                  IWICBitmap** out);
};

// Stands in for creating the imaging factory through the class registry.
HRESULT WICCreateImagingFactory(IWICImagingFactory** out);

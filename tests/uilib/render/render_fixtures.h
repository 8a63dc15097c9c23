#pragma once

#include "platform/d3d/device_window.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_d3d9_device.h"
#include "uilib/render/cx_graphics.h"

#include <memory>

// Render contexts on in-memory surfaces, one per back end, for drawing tests.
namespace render_testing {

// GDI+: a context on an off-screen bitmap.
struct GdiplusCanvas {
  GdiplusCanvas(int w, int h)
      : bitmap(w, h), g(CxGraphics::CxGraphicsOnBitmap(&bitmap, RECT{0, 0, w, h})) {}
  cairo_surface_t* surface() { return bitmap.surface(); }
  Gdiplus::Bitmap bitmap;
  CxGraphics g;
};

inline HWND TestWindow(int n) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7000 + n)); }

// Direct3D 9: a device for a fake window of w x h and a context on no bitmap with it attached.
struct D3D9Canvas {
  D3D9Canvas(int w, int h, bool multisampling = true) {
    SetDeviceWindowClientSize(TestWindow(1), w, h);
    device.SetWindow(TestWindow(1));
    device.SetMultisampling(multisampling);
    created = device.Create();
    g = std::make_unique<CxGraphics>(nullptr, RECT{0, 0, w, h});
    g->AttachD3D9Device(&device);
  }
  ~D3D9Canvas() {
    g.reset();
    device.Destroy();
    ForgetDeviceWindow(TestWindow(1));
  }
  cairo_surface_t* surface() { return device.GetDevice()->back_buffer_surface(); }
  CxD3D9Device device;
  bool created = false;
  std::unique_ptr<CxGraphics> g;
};

// Direct2D: a memory DC, a context on it and a target attached. Read the pixels after End().
struct D2DCanvas {
  D2DCanvas(int w, int h)
      : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, w, h)) {
    SelectObject(dc, bitmap);
    g = std::make_unique<CxGraphics>(dc, RECT{0, 0, w, h});
    g->AttachD2DTarget(&target);
  }
  ~D2DCanvas() {
    g.reset();
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  void End() { g.reset(); }
  cairo_surface_t* surface() { return GetBitmapSurface(bitmap); }
  HDC dc;
  HBITMAP bitmap;
  CxD2DTarget target;
  std::unique_ptr<CxGraphics> g;
};

}  // namespace render_testing

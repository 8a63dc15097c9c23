/*
 * Narrows drawing to a rectangle or shape on Direct3D 9, Direct2D or GDI+, and undoes it. The
 * guard's constructor saves the clip, the free functions narrow it through the guard, and Restore,
 * run last by the destructor, gives it back. The viewport and the Direct2D clip used here are
 * plain rectangles, so ClipToShape follows corners and ellipses only on GDI+.
 */
#include "uilib/render/clip_guard.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_region.h"
#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_d3d9_device.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/shape_path.h"

namespace {

IDirect3DDevice9* LiveDevice(CxGraphics& g) {
  return g.IsD3D9() ? g.GetD3D9Device()->GetDevice() : nullptr;
}

void SetViewport(IDirect3DDevice9* device, int x, int y, int w, int h) {
  D3DVIEWPORT9 vp{static_cast<DWORD>(x),
                  static_cast<DWORD>(y),
                  static_cast<DWORD>(w),
                  static_cast<DWORD>(h),
                  0.0f,
                  1.0f};
  device->SetViewport(&vp);
}

D2D1_RECT_F ToRectF(int l, int t, int r, int b) {
  return D2D1::RectF(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r),
                     static_cast<float>(b));
}

}  // namespace

CxClipGuard::CxClipGuard(CxGraphics& g) : g_(g) {
  if (IDirect3DDevice9* device = LiveDevice(g_))
    device->GetViewport(&saved_viewport_);
  else
    g_.GetClip(&saved_region_);
}

CxClipGuard::~CxClipGuard() { Restore(); }

void CxClipGuard::Restore() {
  if (IDirect3DDevice9* device = LiveDevice(g_)) {
    // The saved state is not used up, so Restore may run repeatedly during the guard's life.
    device->SetViewport(&saved_viewport_);
    return;
  }
  if (!g_.IsD2D()) {
    g_.ResetClip();
    g_.SetClip(&saved_region_, Gdiplus::CombineModeReplace);
    return;
  }
  // The flag pairs each pop with one push. A pop takes the top entry of the stack, so nested
  // guards must end in reverse order, as stack objects do.
  if (pushed_) {
    g_.GetD2DTarget()->PopClip();
    pushed_ = false;
  }
}

bool CxClipGuard::PushD2DClip(const D2D1_RECT_F& rect) {
  if (!g_.IsD2D() || !g_.GetD2DTarget()->GetRenderTarget()) return false;
  // Drops this guard's earlier entry, which keeps it at one entry at most.
  Restore();
  g_.GetD2DTarget()->PushClip(rect);
  pushed_ = true;
  return true;
}

void SetClipRect(int left, int top, int right, int bottom, CxClipGuard& guard) {
  CxGraphics& g = guard.graphics();
  if (IDirect3DDevice9* device = LiveDevice(g)) {
    guard.Restore();
    SetViewport(device, left, top, right - left, bottom - top);
    return;
  }
  if (g.IsD2D()) {
    guard.PushD2DClip(ToRectF(left, top, right, bottom));
    return;
  }
  Gdiplus::Region clip;
  g.GetClip(&clip);
  // There is no Restore on this path, so repeated calls narrow further. Only the left and top
  // edges move out: left 10 and right 20 give x = 9 and width 11, still ending at 20.
  clip.Intersect(Gdiplus::Rect(left - 1, top - 1, right - left + 1, bottom - top + 1));
  g.SetClip(&clip, Gdiplus::CombineModeReplace);
}

void ClipToShape(RECT clip, RECT shape, int corner_width, int corner_height, CxClipGuard& guard,
                 bool ellipse) {
  CxGraphics& g = guard.graphics();
  guard.Restore();
  const int l = shape.left, t = shape.top, r = shape.right, b = shape.bottom;
  if (IDirect3DDevice9* device = LiveDevice(g)) {
    // The right and bottom edges count as inside the shape: l = 0 and r = 9 give a width of 10.
    SetViewport(device, l, t, r - l + 1, b - t + 1);
    return;
  }
  if (g.IsD2D()) {
    guard.PushD2DClip(ToRectF(l, t, r, b));
    return;
  }
  // Tested before `ellipse`, so two zero sizes give the rectangle whichever shape was asked for.
  if (corner_width == 0 && corner_height == 0) {
    SetClipRect(l, t, r, b, guard);
    return;
  }
  HRGN clip_rgn = CreateRectRgnIndirect(&clip);
  HRGN shape_rgn = nullptr;
  if (ellipse) {
    // The corner sizes are the full axes here: l = 0, r = 100 and corner_width = 40 give 30 to 70,
    // centred on 50.
    shape_rgn = CreateEllipticRgn(((l + r) - corner_width) / 2, ((t + b) - corner_height) / 2,
                                  ((l + r) + corner_width) / 2, ((t + b) + corner_height) / 2);
  } else if (corner_width < 3 || corner_height < 3) {
    // Cuts a one-pixel square out of each corner; the last point repeats the first to close the
    // outline.
    const POINT notched[] = {{l + 1, t},     {r - 1, t},     {r - 1, t + 1}, {r, t + 1},
                             {r, b - 1},     {r - 1, b - 1}, {r - 1, b},     {l + 1, b},
                             {l + 1, b - 1}, {l, b - 1},     {l, t + 1},     {l + 1, t + 1},
                             {l + 1, t}};
    shape_rgn = CreatePolygonRgn(notched, sizeof(notched) / sizeof(notched[0]), ALTERNATE);
  } else {
    shape_rgn = CreateRoundRectRgn(l, t, r + 1, b + 1, corner_width, corner_height);
  }
  CombineRgn(clip_rgn, clip_rgn, shape_rgn, RGN_AND);
  g.SetClip(clip_rgn, Gdiplus::CombineModeReplace);
  DeleteObject(clip_rgn);
  DeleteObject(shape_rgn);
}

void ClipToPath(CxClipGuard& guard, const CxRect* rect, int kind, int corner, int pen) {
  // Without a rect the current clip stays as it is, since Restore has not run yet.
  if (!rect) return;
  CxGraphics& g = guard.graphics();
  guard.Restore();
  if (IDirect3DDevice9* device = LiveDevice(g)) {
    SetViewport(device, rect->left, rect->top, rect->Width(), rect->Height());
    return;
  }
  Gdiplus::GraphicsPath path;
  BuildShapePath(path, rect, kind, corner, pen, 0, 0);
  g.SetClip(&path, Gdiplus::CombineModeReplace);
}

/*
 * Gives host windows GDI-style painting on top of a back buffer: drawing goes through a DC on that
 * buffer, and EndPaint presents the painted rectangle. The PAINTSTRUCT carries the DC and the
 * rectangle from BeginPaint to EndPaint, so both calls must be given the same one. Where a region
 * is reported to the caller, it passes through a temporary HRGN that is deleted before the
 * function returns.
 */
#include "platform/gfx/window_dc.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_region.h"
#include "platform/win/host_surface.h"
#include "platform/win/host_window.h"
#include "platform/win/input_constants.h"
#include "platform/win/message_loop.h"
#include "platform/win/monitors.h"
#include "platform/win/win_messages.h"

#include <algorithm>

namespace {

HDC DcOn(cairo_surface_t* surface) {
  HDC dc = CreateDCForSurface(surface);
  if (dc != nullptr) dc->dpi = GetHostScreenDpi();
  return dc;
}

}  // namespace

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  cairo_surface_t* buffer = GetHostBackBuffer(hwnd);
  if (buffer == nullptr || ps == nullptr) return nullptr;
  BOOL erase = FALSE;
  // The region is taken before the erase message goes out, so an invalidation made by the erase
  // handler does not widen this rcPaint.
  gfx::CairoRegionPtr update(TakeHostUpdateRegion(hwnd, &erase));
  HDC dc = DcOn(buffer);
  if (dc == nullptr) return nullptr;
  cairo_rectangle_int_t extents{0, 0, 0, 0};
  if (update) cairo_region_get_extents(update.get(), &extents);
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  // Origin and size become edges: extents at (10, 20) of 30 by 40 give the RECT 10, 20, 40, 60.
  // With no update region the rectangle stays empty, and EndPaint then presents nothing.
  ps->rcPaint = RECT{extents.x, extents.y, extents.x + extents.width, extents.y + extents.height};
  ps->fErase = erase;
  // A non-zero answer means the handler erased the background, so fErase is cleared. With zero it
  // stays set, which tells the caller that erasing is still its job.
  if (erase && SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0) {
    ps->fErase = FALSE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps == nullptr) return FALSE;
  const cairo_rectangle_int_t painted{ps->rcPaint.left, ps->rcPaint.top,
                                      ps->rcPaint.right - ps->rcPaint.left,
                                      ps->rcPaint.bottom - ps->rcPaint.top};
  // An empty rectangle skips only the presenting; the DC is still deleted below.
  if (painted.width > 0 && painted.height > 0) {
    gfx::CairoRegionPtr region(cairo_region_create_rectangle(&painted));
    PresentHostBackBuffer(hwnd, region.get());
  }
  if (ps->hdc != nullptr) DeleteDC(ps->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (hwnd == nullptr) {
    // Measuring only: a one-pixel surface at the screen's DPI.
    gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(1, 1);
    return surface ? DcOn(surface.get()) : nullptr;
  }
  cairo_surface_t* buffer = GetHostBackBuffer(hwnd);
  return buffer != nullptr ? DcOn(buffer) : nullptr;
}

// Answers 1 only when there was a DC and deleting it worked.
int ReleaseDC(HWND, HDC dc) { return dc != nullptr && DeleteDC(dc) ? 1 : 0; }

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  return InvalidateHostRegion(hwnd, region != nullptr ? GetRgnCairo(region) : nullptr, erase);
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL) {
  if (region == nullptr) return RGN_ERROR;
  gfx::CairoRegionPtr update(CopyHostUpdateRegion(hwnd));
  if (!update) return RGN_ERROR;
  HRGN copy = CreateRgnFromCairo(update.get());
  // RGN_COPY replaces whatever the caller's region held, and its result is the complexity code to
  // return.
  const int kind = CombineRgn(region, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return kind;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags) {
  RECT client{};
  if (!GetClientRect(hwnd, &client)) return RGN_ERROR;
  // Turns edges into origin and size. An inverted rectangle gets a zero extent instead of a
  // negative one: left 50 and right 20 give width 0.
  auto rectangle = [](const RECT& r) {
    return cairo_rectangle_int_t{r.left, r.top, std::max(0, static_cast<int>(r.right - r.left)),
                                 std::max(0, static_cast<int>(r.bottom - r.top))};
  };
  // The scroll fills this region with the area left without moved pixels; the steps after it only
  // invalidate or report that area.
  gfx::CairoRegionPtr uncovered(cairo_region_create());
  if (!ScrollHostBackBuffer(hwnd, dx, dy, rectangle(scroll != nullptr ? *scroll : client),
                            rectangle(clip != nullptr ? *clip : client), uncovered.get())) {
    return RGN_ERROR;
  }
  // SW_ERASE has an effect only together with SW_INVALIDATE, and an empty uncovered area
  // invalidates nothing.
  if ((flags & SW_INVALIDATE) != 0 && !cairo_region_is_empty(uncovered.get())) {
    InvalidateHostRegion(hwnd, uncovered.get(), (flags & SW_ERASE) != 0 ? TRUE : FALSE);
  }
  cairo_rectangle_int_t extents{0, 0, 0, 0};
  cairo_region_get_extents(uncovered.get(), &extents);
  if (updateRect != nullptr) {
    *updateRect = RECT{extents.x, extents.y, extents.x + extents.width, extents.y + extents.height};
  }
  HRGN copy = CreateRgnFromCairo(uncovered.get());
  // Without a caller's region the copy is combined with itself, which changes nothing but still
  // yields the complexity code.
  const int kind = CombineRgn(update != nullptr ? update : copy, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return kind;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  // GetRgnCairo reads from the handle, so the shape must be set before the handle is deleted.
  const BOOL done =
      SetHostWindowShape(hwnd, region != nullptr ? GetRgnCairo(region) : nullptr, redraw);
  // The window keeps its own copy; the handle it was given is its to free.
  if (region != nullptr) DeleteObject(region);
  return done ? 1 : 0;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  if (region == nullptr) return RGN_ERROR;
  gfx::CairoRegionPtr shape(CopyHostWindowShape(hwnd));
  if (!shape) return RGN_ERROR;
  HRGN copy = CreateRgnFromCairo(shape.get());
  const int kind = CombineRgn(region, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return kind;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT* position, const SIZE* size, HDC src,
                         const POINT* sourcePoint, COLORREF, const BLENDFUNCTION* blend,
                         DWORD flags) {
  // The flags are compared as a whole, so ULW_ALPHA combined with another flag is refused too.
  if (flags != ULW_ALPHA || src == nullptr) return FALSE;
  return PresentLayeredFrame(hwnd, GetDCSurface(src), position, size, sourcePoint,
                             blend != nullptr ? blend->SourceConstantAlpha : 255);
}

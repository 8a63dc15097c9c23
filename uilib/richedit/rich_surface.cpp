/*
 * Draws a rich edit's text services into the surface of a paint. Draw narrows the host's client
 * rectangle to the clip, makes a cairo view of just that area with its own DC, and passes both to
 * DrawTextServices, which settles the update area and the active or inactive view before calling
 * the engine. The CxRichEdit methods at the end create the drawing object on first use and drop it
 * again.
 */
#include "uilib/richedit/rich_surface.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/image_handles.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// Rectangles that do not meet give crossed edges, which IsEmptyRect catches: spans 0 to 10 and 20
// to 30 yield left 20 and right 10.
RECT IntersectRects(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

void CxRichSurface::Draw(CxGraphics* graphics, CTxtWinHost* host, CxWndCore* core,
                         const RECT& clip) {
  if (graphics == nullptr || host == nullptr || host->GetTextServices() == nullptr) return;
  const RECT area = IntersectRects(*host->GetClientRectRef(), clip);
  if (IsEmptyRect(area)) return;
  HDC dc = graphics->GetHdc();
  if (dc == nullptr) return;
  if (cairo_surface_t* target = GetDCSurface(dc)) {
    // Embedded pictures draw themselves through the DC with contexts of their own, which know
    // nothing of the paint's clip: a view of just the area keeps a picture scrolled partly out
    // of sight from painting over the controls around.
    double dx = 0;
    double dy = 0;
    // The view's rectangle is given in the target's own pixels, so the target's device offset is
    // added to the client coordinates.
    cairo_surface_get_device_offset(target, &dx, &dy);
    gfx::CairoSurfacePtr view(cairo_surface_create_for_rectangle(
        target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top));
    // The negative offset keeps client coordinates valid on the view: with area.left 40, client
    // pixel 40 lands in the view's column 0.
    cairo_surface_set_device_offset(view.get(), -area.left, -area.top);
    // Declared after the view, so the DC is deleted before the surface it draws on.
    const std::unique_ptr<std::remove_pointer_t<HDC>, decltype([](HDC d) { DeleteDC(d); })> viewDc(
        CreateDCForSurface(view.get()));
    if (viewDc != nullptr) DrawTextServices(host, viewDc.get(), core, &area);
  }
  graphics->ReleaseHdc(dc);
}

HRESULT CxRichSurface::DrawTextServices(CTxtWinHost* host, HDC dc, CxWndCore* core,
                                        const RECT* rect) {
  rtx::ITextServices* services = host != nullptr ? host->GetTextServices() : nullptr;
  if (services == nullptr || dc == nullptr) return E_FAIL;
  const RECT client = *host->GetClientRectRef();
  RECT update = client;
  if (rect != nullptr) {
    update = IntersectRects(client, *rect);
  } else if (core != nullptr && !core->IsLayered()) {
    update = core->ClipToClient(CxRect(client, true)).ToRect();
  }
  if (IsEmptyRect(update)) return S_FALSE;
  const LONG view = host->IsInPlaceActive() ? rtx::TXTVIEW_ACTIVE : rtx::TXTVIEW_INACTIVE;
  // The bounds are the client rectangle itself: the engine draws in window client pixels.
  const RECTL bounds{client.left, client.top, client.right, client.bottom};
  return services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr,
                          &update, nullptr, 0, view);
}

CxRichSurface* CxRichEdit::GetSurface() {
  if (!surface_) {
    surface_ = std::unique_ptr<CxRichSurface, void (*)(CxRichSurface*)>(
        new CxRichSurface(), [](CxRichSurface* surface) { delete surface; });
  }
  return surface_.get();
}

void CxRichEdit::ReleaseSurfaceResources() { surface_.reset(); }

#include "uilib/richedit/rich_surface.h"

#include <algorithm>

#include "uilib/controls/wnd_core.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

RECT IntersectRects(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

void CxRichSurface::Draw(CxGraphics* graphics, CTxtWinHost* host, CxWndCore* core,
                         const RECT& clip) {
  if (graphics == nullptr || host == nullptr || host->GetTextServices() == nullptr) return;
  if (IsEmptyRect(*host->GetClientRectRef())) return;
  HDC dc = graphics->GetHdc();
  if (dc == nullptr) return;
  DrawTextServices(host, dc, core, &clip);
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
  const rtx::RECTL bounds{client.left, client.top, client.right, client.bottom};
  return services->TxDraw(rtx::DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr,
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

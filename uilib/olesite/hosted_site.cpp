/*
 * Runs the life of one windowless OLE object in a window and answers its callbacks. Attach hands
 * the object this site and activates it; the object calls back into OnInPlaceActivateEx, which
 * sets the flag that Attach then checks. While active, its requests for repaint, capture and focus
 * go to the container's window, and the CxSite fields set here steer CxSiteForward. The destructor
 * runs Detach, which uses the container, so the container must outlive an attached site.
 */
#include "uilib/olesite/hosted_site.h"

#include "platform/gfx/gdi_region.h"
#include "platform/win/win.h"
#include "uilib/olesite/activex_container.h"

CxHostedSite::CxHostedSite(ActiveXContainerImpl* container, const RECT& site_rect)
    : container_(container) {
  rect = site_rect;
  takes_mouse = true;
  takes_right_button = true;
}

CxHostedSite::~CxHostedSite() { Detach(); }

HRESULT CxHostedSite::Attach(IUnknown* object) {
  if (!object) return E_POINTER;
  if (FAILED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object_))) ||
      !object_)
    return E_NOINTERFACE;
  object->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view));
  object->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&windowless));
  shown = true;
  state = 6;
  // The site must be set before the verb runs, because the object activates by calling back into
  // it.
  object_->SetClientSite(this);
  const HRESULT hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0,
                                     container_->GetWindowHandle(), &rect);
  // A verb that succeeds without a windowless activation is refused as well, and gives E_FAIL.
  if (FAILED(hr) || !windowless_active) {
    Detach();
    return FAILED(hr) ? hr : E_FAIL;
  }
  return S_OK;
}

void CxHostedSite::Detach() {
  if (g_captured_site == this) {
    // Cleared first: ReleaseCapture sends WM_CAPTURECHANGED at once, and by then this site must no
    // longer count as the holder.
    g_captured_site = nullptr;
    ReleaseCapture();
  }
  if (windowless) windowless->InPlaceDeactivate();
  if (object_) {
    // Closing may save the object, which asks its client site for that, so the site is taken away
    // only afterwards.
    object_->Close(OLECLOSE_SAVEIFDIRTY);
    object_->SetClientSite(nullptr);
  }
  ReleaseInterface(windowless);
  ReleaseInterface(view);
  ReleaseInterface(object_);
  if (shown) container_->InvalidateArea(rect);
  shown = false;
  windowless_active = false;
  state = 0;
}

void CxHostedSite::SetRect(const RECT& new_rect) {
  // Invalidated before rect changes, or the old place would keep the object's last picture.
  container_->InvalidateArea(rect);
  rect = new_rect;
  if (windowless) windowless->SetObjectRects(&rect, &rect);
  container_->InvalidateArea(rect);
}

HRESULT CxHostedSite::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IOleClientSite)
    *out = static_cast<IOleClientSite*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite || iid == IID_IOleInPlaceSiteEx ||
           iid == IID_IOleInPlaceSiteWindowless)
    *out = static_cast<IOleInPlaceSiteWindowless*>(this);
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT CxHostedSite::GetContainer(IOleContainer** container) {
  if (!container) return E_POINTER;
  return container_->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
}

HRESULT CxHostedSite::GetWindow(HWND* window) { return container_->GetWindow(window); }

HRESULT CxHostedSite::OnInPlaceActivate() {
  // Only windowless objects are hosted: a windowed activation is not offered.
  return E_NOTIMPL;
}

HRESULT CxHostedSite::OnInPlaceActivateEx(BOOL* no_redraw, DWORD flags) {
  // Refusing here leaves windowless_active false, which makes Attach fail.
  if (!(flags & ACTIVATE_WINDOWLESS)) return E_NOTIMPL;
  if (no_redraw) *no_redraw = FALSE;
  windowless_active = true;
  state = 7;
  return S_OK;
}

HRESULT CxHostedSite::OnInPlaceDeactivate() {
  windowless_active = false;
  // Back to 6 while the object is still held, so hit tests use the plain rect instead of asking
  // the view.
  state = object_ ? 6 : 0;
  return S_OK;
}

HRESULT CxHostedSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                       RECT* position, RECT* clip, OLEINPLACEFRAMEINFO*) {
  if (!frame || !document || !position || !clip) return E_POINTER;
  // The container's QueryInterface adds the reference that the object has to release. The null
  // document window tells the object that the frame is its document window too.
  container_->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(frame));
  *document = nullptr;
  *position = rect;
  *clip = rect;
  return S_OK;
}

HRESULT CxHostedSite::OnPosRectChange(const RECT* position) {
  if (!position) return E_POINTER;
  SetRect(*position);
  return S_OK;
}

HRESULT CxHostedSite::GetCapture() { return g_captured_site == this ? S_OK : S_FALSE; }

HRESULT CxHostedSite::SetCapture(BOOL capture) {
  HWND window = container_->GetWindowHandle();
  if (capture) {
    g_captured_site = this;
    if (window) ::SetCapture(window);
  } else if (g_captured_site == this) {
    // Only the holder gets here, so a late release from one site cannot drop another site's
    // capture.
    g_captured_site = nullptr;
    ReleaseCapture();
  }
  return S_OK;
}

HRESULT CxHostedSite::SetFocus(BOOL focus) {
  // Set before ::SetFocus, which sends WM_SETFOCUS before it returns; CxSiteForward passes key
  // messages on only with this flag.
  has_focus = focus != FALSE;
  HWND window = container_->GetWindowHandle();
  if (has_focus && window) ::SetFocus(window);
  return S_OK;
}

HRESULT CxHostedSite::InvalidateRect(const RECT* area, BOOL) {
  container_->InvalidateArea(area ? *area : rect);
  return S_OK;
}

HRESULT CxHostedSite::InvalidateRgn(HRGN region, BOOL) {
  // Without a region the whole site is repainted; otherwise the region's bounding box, which may
  // cover more than was asked.
  RECT box = rect;
  if (region) GetRgnBox(region, &box);
  container_->InvalidateArea(box);
  return S_OK;
}

HRESULT CxHostedSite::AdjustRect(RECT* area) { return area ? S_OK : E_POINTER; }

HRESULT CxHostedSite::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                         LRESULT* result) {
  HWND window = container_->GetWindowHandle();
  if (!result) return E_POINTER;
  *result = window ? DefWindowProc(window, message, wParam, lParam) : 0;
  return S_OK;
}

// The standard OLE control side of the image object: identity, embedding, windowless in-place
// activation in a container site, and the view that the text services and the sites draw.
#include "uilib/activex/active_control.h"

#include "platform/win/win.h"
#include "uilib/activex/active_control_host.h"

namespace {

// A windowless control that is activated when shown and wants its site before loading.
constexpr DWORD kMiscStatus = 0x1 /*RECOMPOSEONRESIZE*/ | 0x10 /*CANTLINKINSIDE*/ |
                              0x80 /*INSIDEOUT*/ | 0x100 /*ACTIVATEWHENVISIBLE*/ |
                              0x20000 /*SETCLIENTSITEFIRST*/;

// An inverted rectangle counts as empty too, not just one of zero width or height.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Right and bottom edges are exclusive: with left 0 and right 10, x = 9 is inside and x = 10 is
// not.
bool PointIn(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// The casts matter because the result is a void pointer: each base has its own place in the
// object, and only a cast to the exact interface yields the address its callers expect. No
// reference is added here, and an identifier not listed gives null.
void* CxActiveControl::FindInterface(REFIID iid) {
  // In the order the object answers them; an interface reached through two bases answers with
  // the first.
  if (iid == IID_IActiveControl || iid == IID_IDispatch) return static_cast<IActiveControl*>(this);
  if (iid == IID_IPersistPropertyBag || iid == IID_IPersist)
    return static_cast<IPersistPropertyBag*>(this);
  if (iid == IID_IOleControl) return static_cast<IOleControl*>(this);
  if (iid == IID_IOleObject) return static_cast<IOleObject*>(this);
  if (iid == IID_IOleInPlaceActiveObject || iid == IID_IOleWindow)
    return static_cast<IOleInPlaceActiveObject*>(this);
  // One pointer serves all three, since each of these interfaces extends the one before it.
  if (iid == IID_IViewObjectEx || iid == IID_IViewObject2 || iid == IID_IViewObject)
    return static_cast<IViewObjectEx*>(this);
  if (iid == IID_IOleInPlaceObjectWindowless || iid == IID_IOleInPlaceObject)
    return static_cast<IOleInPlaceObjectWindowless*>(this);
  if (iid == IID_IPersistStorage) return static_cast<IPersistStorage*>(this);
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(this);
  if (iid == IID_IQuickActivate) return static_cast<IQuickActivate*>(this);
  if (iid == IID_IDataObject) return static_cast<IDataObject*>(this);
  if (iid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  if (iid == IID_IProvideClassInfo2 || iid == IID_IProvideClassInfo)
    return static_cast<IProvideClassInfo2*>(this);
  return nullptr;
}

HRESULT CxActiveControl::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_CxActiveControl;
  return S_OK;
}

HRESULT CxActiveControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

// ---- Embedding ----

HRESULT CxActiveControl::SetClientSite(IOleClientSite* site) {
  // Setting the same site again leaves its reference count untouched.
  if (site == client_site_) return S_OK;
  // A null site means the container is letting go, so in-place activation ends first. Changing to
  // another non-null site does not deactivate the object.
  if (!site) InPlaceDeactivate();
  // The new reference is taken before the old one is dropped, and the member then owns it.
  if (site) site->AddRef();
  ReleaseInterface(client_site_);
  client_site_ = site;
  return S_OK;
}

HRESULT CxActiveControl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = client_site_;
  // The caller gets a reference of its own to release. Without a site the call still succeeds and
  // hands out null.
  if (client_site_) client_site_->AddRef();
  return S_OK;
}

// The save option is ignored because the object keeps nothing to save. The client site stays set;
// only in-place activation ends.
HRESULT CxActiveControl::Close(DWORD) {
  InPlaceDeactivate();
  return S_OK;
}

HRESULT CxActiveControl::DoVerb(LONG verb, MSG*, IOleClientSite* site, LONG, HWND,
                                const RECT* position) {
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE: {
      // A site passed with the verb takes precedence over the stored client site.
      HRESULT hr = InPlaceActivate(site ? site : client_site_);
      // The caller's position replaces the one the site reported during activation. It is also
      // taken when the object was already active, as activation then succeeds at once.
      if (SUCCEEDED(hr) && position) position_ = *position;
      return hr;
    }
    case OLEIVERB_HIDE:
      return InPlaceDeactivate();
    default:
      // An unknown positive verb gets a success code that reports it as invalid; other negative
      // verbs, such as OLEIVERB_OPEN (-2), fail.
      return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
  }
}

HRESULT CxActiveControl::InPlaceActivate(IOleClientSite* site) {
  // A non-null in_place_site_ is what marks the object as active. A second activation succeeds
  // without looking at the site it was given.
  if (in_place_site_) return S_OK;
  if (!site) return E_UNEXPECTED;
  IOleInPlaceSiteWindowless* in_place = nullptr;
  // There is no windowed mode: a site that cannot take a windowless object gets none.
  if (FAILED(site->QueryInterface(IID_IOleInPlaceSiteWindowless,
                                  reinterpret_cast<void**>(&in_place))) ||
      !in_place)
    return E_NOTIMPL;
  // Compared with S_OK, not tested with SUCCEEDED: a site refuses with S_FALSE, which is a success
  // code. The reference from QueryInterface must be released on each failing path from here on.
  if (in_place->CanInPlaceActivate() != S_OK || in_place->CanWindowlessActivate() != S_OK) {
    in_place->Release();
    return E_FAIL;
  }
  BOOL no_redraw = FALSE;
  if (FAILED(in_place->OnInPlaceActivateEx(&no_redraw, ACTIVATE_WINDOWLESS))) {
    in_place->Release();
    return E_FAIL;
  }
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT position{}, clip{};
  // A failure here does not undo the activation; position_ then keeps its earlier value.
  if (SUCCEEDED(in_place->GetWindowContext(&frame, &document, &position, &clip, nullptr)))
    position_ = position;
  // The frame and document window are not used, so the references the site handed out are dropped
  // at once.
  ReleaseInterface(frame);
  ReleaseInterface(document);
  // Stored only after the site has accepted the activation. The member takes over the
  // QueryInterface reference, which InPlaceDeactivate releases.
  in_place_site_ = in_place;
  // The site sets no_redraw when what is on screen is still valid. A null rectangle stands for the
  // whole object.
  if (!no_redraw) in_place_site_->InvalidateRect(nullptr, TRUE);
  return S_OK;
}

HRESULT CxActiveControl::InPlaceDeactivate() {
  if (!in_place_site_) return S_OK;
  IOleInPlaceSiteWindowless* in_place = in_place_site_;
  // Cleared before the site is told, so a call back into this method during the notification
  // returns at once and does not notify or release twice. The local pointer keeps the reference
  // until the site has been told.
  in_place_site_ = nullptr;
  in_place->OnInPlaceDeactivate();
  in_place->Release();
  return S_OK;
}

HRESULT CxActiveControl::SetObjectRects(const RECT* position, const RECT*) {
  if (!position) return E_POINTER;
  // Only the position is kept; the clip rectangle is ignored and no repaint is requested.
  position_ = *position;
  return S_OK;
}

HRESULT CxActiveControl::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  return E_FAIL;
}

HRESULT CxActiveControl::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                         LRESULT* result) {
  MSG msg;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  VARIANT byref;
  VariantInit(&byref);
  // The type must be exactly VT_BYREF, since OnMessage ignores other variants. The message lives
  // on this stack frame, so the pointer is good only during the call.
  byref.vt = VT_BYREF;
  byref.byref = &msg;
  const HRESULT hr = OnMessage(&byref);
  // Only S_OK counts as handled; S_FALSE and errors both give 0.
  if (result) *result = hr == S_OK ? 1 : 0;
  return hr;
}

HRESULT CxActiveControl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = kMiscStatus;
  return S_OK;
}

HRESULT CxActiveControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  // Just stored for GetExtent and Update; nothing is resized or repainted here.
  extent_ = *size;
  return S_OK;
}

HRESULT CxActiveControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  *size = extent_;
  return S_OK;
}

HRESULT CxActiveControl::Update() {
  SIZEL extent{};
  GetExtent(DVASPECT_CONTENT, &extent);
  // The extent starts at 0 by 0, so until a container sets a positive size an update does nothing
  // and still succeeds.
  if (extent.cx <= 0 || extent.cy <= 0) return S_OK;
  // A view change: shown in place, the site repaints the object; else the view's sink hears.
  if (host_) {
    // An empty rect_ means there is no area on the host to repaint.
    if (!IsEmpty(rect_)) host_->InvalidateRect(rect_);
  } else if (in_place_site_) {
    in_place_site_->InvalidateRect(nullptr, TRUE);
  } else if (view_sink_) {
    // Index -1 refers to the whole object.
    view_sink_->OnViewChange(DVASPECT_CONTENT, -1);
  }
  return S_OK;
}

// ---- View ----

HRESULT CxActiveControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                              const RECTL* bounds, const RECTL*, ContinueDrawFn, ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!dc || !bounds) return E_INVALIDARG;
  return DrawView(dc, *bounds);
}

// One sink is held at a time, and a new one replaces it. A null sink removes it whatever the
// aspects say. The flags are ignored, which is why GetAdvise reports 0.
HRESULT CxActiveControl::SetAdvise(DWORD aspects, DWORD, IAdviseSink* sink) {
  if (sink && !(aspects & DVASPECT_CONTENT)) return DV_E_DVASPECT;
  if (sink) sink->AddRef();
  ReleaseInterface(view_sink_);
  view_sink_ = sink;
  return S_OK;
}

HRESULT CxActiveControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  // Each output is optional, and the content aspect is reported even when no sink is set.
  if (aspects) *aspects = DVASPECT_CONTENT;
  if (flags) *flags = 0;
  if (sink) {
    *sink = view_sink_;
    if (view_sink_) view_sink_->AddRef();
  }
  return S_OK;
}

// Index and device make no difference, so the view reports the same size as IOleObject.
HRESULT CxActiveControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) {
  return GetExtent(aspect, size);
}

HRESULT CxActiveControl::GetRect(DWORD aspect, RECTL* rect) {
  if (!rect) return E_POINTER;
  // The answer is the last position set by DoVerb, activation or SetObjectRects.
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *rect = position_;
  return S_OK;
}

HRESULT CxActiveControl::GetViewStatus(DWORD* status) {
  if (!status) return E_POINTER;
  // Pictures may be transparent: the container paints what lies behind.
  *status = 0;
  return S_OK;
}

HRESULT CxActiveControl::QueryHitPoint(DWORD aspect, const RECT* bounds, POINT point, LONG,
                                       DWORD* result) {
  // The test uses the caller's bounds, not position_, and takes the full rectangle as hit,
  // transparent parts of the picture included.
  if (!bounds || !result) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *result = PointIn(*bounds, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT CxActiveControl::QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* rect, LONG,
                                      DWORD* result) {
  if (!bounds || !rect || !result) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // Rectangles that only touch do not overlap: 0 to 10 and 10 to 20 fail because 10 < 10 is false.
  const bool shared = bounds->left < rect->right && rect->left < bounds->right &&
                      bounds->top < rect->bottom && rect->top < bounds->bottom;
  *result = shared ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

// ---- Where the object is shown ----

RECT CxActiveControl::HostClientRect() {
  // The rich text control wins over an in-place site. With neither, or without a site window, the
  // result is an empty rectangle.
  if (host_) return host_->GetClientRect();
  RECT client{};
  HWND window = nullptr;
  if (in_place_site_ && SUCCEEDED(in_place_site_->GetWindow(&window)) && window)
    ::GetClientRect(window, &client);
  return client;
}

bool CxActiveControl::IsHostShown() {
  if (host_) return host_->IsOwnerWindowVisible();
  HWND window = nullptr;
  // Without a host, the object counts as shown only while it is active in place and the site's
  // window is visible.
  return in_place_site_ && SUCCEEDED(in_place_site_->GetWindow(&window)) && window &&
         IsWindowVisible(window);
}

// Does nothing when the object has neither host nor in-place site; unlike Update, it does not tell
// the view's sink.
void CxActiveControl::Repaint(const RECT& rect) {
  if (host_)
    host_->InvalidateRect(rect);
  else if (in_place_site_)
    in_place_site_->InvalidateRect(&rect, FALSE);
}

// ---- The rest of the standard set ----

HRESULT CxActiveControl::GetPages(CAUUID* pages) {
  // An empty list is a success, and the null pointer leaves the caller no memory to free.
  if (!pages) return E_POINTER;
  pages->cElems = 0;
  pages->pElems = nullptr;
  return S_OK;
}

HRESULT CxActiveControl::FindConnectionPoint(REFIID, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  return CONNECT_E_NOCONNECTION;
}

HRESULT CxActiveControl::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == IID_IActiveControl ? S_OK : S_FALSE;
}

HRESULT CxActiveControl::GetClassInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT CxActiveControl::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // The default event interface is the one kind that can be answered; for others the output is
  // cleared before failing.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_INVALIDARG;
  }
  *guid = DIID_IActiveControlEvents;
  return S_OK;
}

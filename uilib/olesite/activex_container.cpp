#include "uilib/olesite/activex_container.h"

#include "platform/win/win.h"
#include "platform/win/win_messages.h"
#include "uilib/olesite/hosted_site.h"

#include <algorithm>

HRESULT MinimumIDispatchImpl::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

ActiveXContainerImpl::ActiveXContainerImpl() : mem_dc_(nullptr, 0, 0) {}

ActiveXContainerImpl::~ActiveXContainerImpl() { RemoveAllObjects(); }

HRESULT ActiveXContainerImpl::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch)
    *out = static_cast<MinimumIDispatchImpl*>(this);
  else if (iid == IID_IOleContainer || iid == IID_IParseDisplayName)
    *out = static_cast<IOleContainer*>(this);
  else if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow || iid == IID_IOleWindow)
    *out = static_cast<IOleInPlaceFrame*>(this);
  else if (iid == IID_IBindHost)
    *out = static_cast<IBindHost*>(this);
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT ActiveXContainerImpl::GetWindow(HWND* window) {
  if (window) *window = window_;
  return S_OK;
}

HRESULT ActiveXContainerImpl::CreateMoniker(wchar_t*, IBindCtx*, IMoniker** moniker, DWORD) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT ActiveXContainerImpl::MonikerBindToStorage(IMoniker*, IBindCtx*, IBindStatusCallback*,
                                                   REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOTIMPL;
}

bool ActiveXContainerImpl::OnWindowMessage(UINT message) {
  if (message == WM_DESTROY) {
    // The objects lose their window with it; none may keep drawing into a dead handle.
    RemoveAllObjects();
    mem_dc_.Release();
    window_ = nullptr;
  }
  return false;
}

void ActiveXContainerImpl::InvalidateArea(const RECT& rect) {
  if (invalidate_)
    invalidate_(rect);
  else if (window_)
    ::InvalidateRect(window_, &rect, FALSE);
}

CxHostedSite* ActiveXContainerImpl::HostObject(IUnknown* object, const RECT& rect) {
  if (!object) return nullptr;
  auto site = std::make_unique<CxHostedSite>(this, rect);
  if (FAILED(site->Attach(object))) return nullptr;
  sites_.push_back(std::move(site));
  InvalidateArea(rect);
  return sites_.back().get();
}

void ActiveXContainerImpl::RemoveObject(CxHostedSite* site) {
  auto it =
      std::find_if(sites_.begin(), sites_.end(),
                   [site](const std::unique_ptr<CxHostedSite>& s) { return s.get() == site; });
  if (it == sites_.end()) return;
  // Out of the list first: the object's last calls during the close must not find it again.
  std::unique_ptr<CxHostedSite> gone = std::move(*it);
  sites_.erase(it);
  gone->Detach();
}

void ActiveXContainerImpl::RemoveAllObjects() {
  while (!sites_.empty()) RemoveObject(sites_.back().get());
}

void ActiveXContainerImpl::PaintSites(HDC dc, const RECT* clip) {
  for (const auto& site : sites_) CxSitePaint(*site, dc, clip);
}

void ActiveXContainerImpl::ForwardToSites(UINT message, WPARAM wParam, LPARAM lParam) {
  if (sites_.empty() || message == WM_PAINT || !IsSiteMessage(message)) return;
  // A site may leave the list while it handles the message: walk a snapshot of live sites.
  std::vector<CxHostedSite*> order;
  for (const auto& site : sites_) {
    if (site.get() == g_captured_site)
      order.insert(order.begin(), site.get());
    else
      order.push_back(site.get());
  }
  for (CxHostedSite* site : order) {
    const bool live =
        std::any_of(sites_.begin(), sites_.end(),
                    [site](const std::unique_ptr<CxHostedSite>& s) { return s.get() == site; });
    if (live) CxSiteForward(*site, message, wParam, lParam, nullptr);
  }
}

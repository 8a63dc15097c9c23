/*
 * Answers the COM queries made of a library window's container and tracks the window's handle
 * until the window is destroyed. A caller picks an interface through QueryInterface, and GetWindow
 * then hands out whatever handle SetWindow last stored, which is null again after WM_DESTROY.
 */
#include "uilib/olesite/activex_container.h"

#include "platform/win/win.h"
#include "platform/win/win_messages.h"

HRESULT MinimumIDispatchImpl::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

// Size 0 starts the memory DC empty, without a DC or bitmap.
ActiveXContainerImpl::ActiveXContainerImpl() : mem_dc_(nullptr, 0, 0) {}

ActiveXContainerImpl::~ActiveXContainerImpl() = default;

HRESULT ActiveXContainerImpl::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IUnknown is inherited through four bases, so its pointer is always taken from the same one:
  // COM compares IUnknown pointers to tell whether two interfaces belong to one object.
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
    mem_dc_.Release();
    window_ = nullptr;
  }
  return false;
}

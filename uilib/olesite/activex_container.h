#pragma once

#include "platform/com/ole_control.h"
#include "uilib/olesite/site_mem_dc.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CxHostedSite;

// The library's minimal dispatch part: no type information, no members.
class MinimumIDispatchImpl : public IDispatch {
 public:
  MinimumIDispatchImpl() = default;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, DWORD, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, wchar_t**, UINT, DWORD, LONG*) override { return E_NOTIMPL; }
  HRESULT Invoke(LONG, REFIID, DWORD, WORD, void*, VARIANT*, void*, UINT*) override {
    return E_NOTIMPL;
  }
};

// The OLE container part of every library window: fixed answers as container, in-place frame
// and bind host, the window's handle while it exists, and the sites of the windowless objects
// hosted in the window, which it paints and feeds the window's messages. Owned by its window;
// references never end its life. UI thread (the count is atomic).
class ActiveXContainerImpl : public IOleContainer,
                             public IOleInPlaceFrame,
                             public IBindHost,
                             public MinimumIDispatchImpl {
 public:
  ActiveXContainerImpl();
  virtual ~ActiveXContainerImpl();
  ActiveXContainerImpl(const ActiveXContainerImpl&) = delete;
  ActiveXContainerImpl& operator=(const ActiveXContainerImpl&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG Release() override { return static_cast<ULONG>(--refs_); }

  HRESULT ParseDisplayName(IBindCtx*, wchar_t*, ULONG*, IMoniker**) override { return E_NOTIMPL; }
  HRESULT EnumObjects(DWORD, IUnknown**) override { return E_NOTIMPL; }
  HRESULT LockContainer(BOOL) override { return E_NOTIMPL; }

  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT GetBorder(RECT*) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT RequestBorderSpace(const RECT*) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT SetBorderSpace(const RECT*) override { return E_UNEXPECTED; }
  HRESULT SetActiveObject(IUnknown*, const wchar_t*) override { return S_OK; }
  HRESULT InsertMenus(HMENU, void*) override { return E_UNEXPECTED; }
  HRESULT SetMenu(HMENU, void*, HWND) override { return E_UNEXPECTED; }
  HRESULT RemoveMenus(HMENU) override { return E_UNEXPECTED; }
  HRESULT SetStatusText(const wchar_t*) override { return E_UNEXPECTED; }
  HRESULT EnableModeless(BOOL) override { return E_UNEXPECTED; }
  HRESULT TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }

  // There is no URL moniker layer here and nothing binds through the window, so the bind host
  // makes and binds no monikers (and never fetches anything).
  HRESULT CreateMoniker(wchar_t*, IBindCtx*, IMoniker** moniker, DWORD) override;
  HRESULT MonikerBindToStorage(IMoniker*, IBindCtx*, IBindStatusCallback*, REFIID,
                               void** object) override;
  HRESULT MonikerBindToObject(IMoniker*, IBindCtx*, IBindStatusCallback*, REFIID, void**) override {
    return E_NOTIMPL;
  }

  // Set by the window at WM_CREATE / WM_INITDIALOG.
  void SetWindow(HWND window) { window_ = window; }
  HWND GetWindowHandle() const { return window_; }
  // The window offers WM_CREATE, WM_INITDIALOG and WM_DESTROY first; the site forgets the
  // handle (and closes its hosted objects) at WM_DESTROY and leaves every message to the
  // window (false: not handled).
  bool OnWindowMessage(UINT message);

  // How a site's area gets repainted; without one, the window's area is invalidated.
  void SetInvalidator(std::function<void(const RECT&)> invalidate) {
    invalidate_ = std::move(invalidate);
  }
  void InvalidateArea(const RECT& rect);

  // Hosts a windowless object in `rect` (client coordinates) and activates it in place; the
  // object gets this container's site as its client site. The site stays the container's;
  // null on failure (an object without IOleObject, or one that refuses windowless activation).
  CxHostedSite* HostObject(IUnknown* object, const RECT& rect);
  // Deactivates and closes the site's object, releases it and drops the site.
  void RemoveObject(CxHostedSite* site);
  void RemoveAllObjects();
  size_t GetSiteCount() const { return sites_.size(); }
  // Paints every shown site that meets `clip` (null: all) onto dc.
  void PaintSites(HDC dc, const RECT* clip);
  // Offers a window message to every site; the capture holder first.
  void ForwardToSites(UINT message, WPARAM wParam, LPARAM lParam);

  CxSiteMemDC& GetMemDC() { return mem_dc_; }

 private:
  HWND window_ = nullptr;
  std::atomic<int32_t> refs_{1};
  CxSiteMemDC mem_dc_;
  std::vector<std::unique_ptr<CxHostedSite>> sites_;
  std::function<void(const RECT&)> invalidate_;
};

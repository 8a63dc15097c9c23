#pragma once

#include "platform/com/ole_control.h"
#include "uilib/olesite/site_mem_dc.h"

#include <atomic>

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
// and bind host, and the window's handle while it exists. No object is ever hosted in it.
// Owned by its window; references never end its life. UI thread (the count is atomic).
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
  // handle at WM_DESTROY and leaves every message to the window (false: not handled).
  bool OnWindowMessage(UINT message);

  CxSiteMemDC& GetMemDC() { return mem_dc_; }

 private:
  HWND window_ = nullptr;
  std::atomic<int32_t> refs_{1};
  CxSiteMemDC mem_dc_;
};

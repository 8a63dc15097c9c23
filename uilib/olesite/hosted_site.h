#pragma once

#include "uilib/olesite/container_site.h"

class ActiveXContainerImpl;

// The client and windowless in-place site of one object hosted in a window: the object asks it
// for the window, its place, repaints, the mouse capture and the focus. Owned by its container;
// references never end its life. UI thread.
class CxHostedSite final : public CxSite, public IOleClientSite, public IOleInPlaceSiteWindowless {
 public:
  explicit CxHostedSite(ActiveXContainerImpl* container, const RECT& rect);
  ~CxHostedSite();
  CxHostedSite(const CxHostedSite&) = delete;
  CxHostedSite& operator=(const CxHostedSite&) = delete;

  // Takes the object's interfaces, gives it this site and activates it windowless in place.
  HRESULT Attach(IUnknown* object);
  // Deactivates, closes and releases the object.
  void Detach();
  IOleObject* GetObject() const { return object_; }
  // Moves the object: both the old and the new area are repainted.
  void SetRect(const RECT& rect);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }

  // IOleClientSite.
  HRESULT SaveObject() override { return S_OK; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT GetContainer(IOleContainer** container) override;
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceSite, IOleInPlaceSiteEx.
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT CanInPlaceActivate() override { return S_OK; }
  HRESULT OnInPlaceActivate() override;
  HRESULT OnUIActivate() override { return S_OK; }
  HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                           RECT* clip, OLEINPLACEFRAMEINFO*) override;
  HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT OnInPlaceDeactivate() override;
  HRESULT DiscardUndoState() override { return S_OK; }
  HRESULT DeactivateAndUndo() override { return S_OK; }
  HRESULT OnPosRectChange(const RECT* position) override;
  HRESULT OnInPlaceActivateEx(BOOL* no_redraw, DWORD flags) override;
  HRESULT OnInPlaceDeactivateEx(BOOL) override { return OnInPlaceDeactivate(); }
  HRESULT RequestUIActivate() override { return S_OK; }

  // IOleInPlaceSiteWindowless.
  HRESULT CanWindowlessActivate() override { return S_OK; }
  HRESULT GetCapture() override;
  HRESULT SetCapture(BOOL capture) override;
  HRESULT GetFocus() override { return has_focus ? S_OK : S_FALSE; }
  HRESULT SetFocus(BOOL focus) override;
  // The object draws only inside the window's paint.
  HRESULT GetDC(const RECT*, DWORD, HDC*) override { return E_NOTIMPL; }
  HRESULT ReleaseDC(HDC) override { return E_NOTIMPL; }
  HRESULT InvalidateRect(const RECT* rect, BOOL erase) override;
  HRESULT InvalidateRgn(HRGN region, BOOL erase) override;
  HRESULT ScrollRect(int, int, const RECT*, const RECT*) override { return E_NOTIMPL; }
  HRESULT AdjustRect(RECT* rect) override;
  HRESULT OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  ActiveXContainerImpl* container_;
  IOleObject* object_ = nullptr;
  ULONG refs_ = 0;
};

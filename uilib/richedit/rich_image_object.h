#pragma once

#include "platform/text/embeddable_object.h"
#include "uilib/activex/active_control_host.h"
#include "uilib/activex/active_control_interfaces.h"

class CxRichEdit;

// Pixels per inch of the screen along LOGPIXELSX or LOGPIXELSY, 96 when it cannot be read.
int ScreenPixelsPerInch(int index);

// One embedded picture as the rich edit's text services hold it: the engine's object and view
// over the image control's, and the control's host towards the rich edit. Its identity is what
// the engine gives out for the picture. The rich edit outlives its pictures: its text services
// release them all when it goes. UI thread only.
class CxRichImageObject final : public rtx::EmbeddableObject, public IActiveControlHost {
 public:
  // Takes a reference to `control` and becomes its host; one reference for the caller, null
  // when the control has no OLE object side.
  static CxRichImageObject* Create(IActiveControl* control, CxRichEdit* owner);
  // The image control of an object the text services gave out: one reference for the caller,
  // null for an object that is no picture.
  static IActiveControl* QueryControl(IUnknown* object);
  // The picture behind an object the text services gave out: one reference for the caller,
  // null for an object this rich edit did not insert.
  static CxRichImageObject* FromObject(IUnknown* object);

  IActiveControl* GetControl() const { return control_; }
  // Tells the text services the picture's view changed, so they lay out a new extent.
  void ViewChanged();

  CxRichImageObject(const CxRichImageObject&) = delete;
  CxRichImageObject& operator=(const CxRichImageObject&) = delete;

  // IUnknown: the engine's object and view; the image control under IID_IActiveControl.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // IOleObject. The engine's client site is kept, not handed on: the control has no
  // use for a site while a rich edit shows it.
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT GetUserClassID(CLSID* clsid) override;
  HRESULT Close(DWORD saveOption) override;

  // IViewObject: the control draws itself where the engine lays it out.
  HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* targetDevice,
               HDC targetDc, HDC drawDc, const RECTL* bounds, const RECTL* wbounds,
               BOOL (*keepGoing)(ULONG_PTR), ULONG_PTR keepGoingArg) override;
  HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;

  // IActiveControlHost, towards the rich edit. A repaint the control asks for also tells the
  // engine its view changed, so a new extent is laid out.
  RECT GetClientRect() override;
  bool IsLayered() override;
  bool IsOwnerWindowVisible() override;
  void InvalidateRect(const RECT& rect) override;
  void SetHoverObject(IOleObject* object, bool hover) override;
  void OnTxNotify(DWORD code, void* data) override;

 private:
  CxRichImageObject(IActiveControl* control, IOleObject* ole, IViewObject* view, CxRichEdit* owner);
  ~CxRichImageObject();

  IActiveControl* control_;
  IOleObject* ole_;
  IViewObject* view_;  // may be null
  CxRichEdit* owner_;
  IOleClientSite* site_ = nullptr;
  IAdviseSink* sink_ = nullptr;
  std::uint32_t refs_ = 1;
};

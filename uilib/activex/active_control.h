#pragma once

#include "platform/com/com_object.h"
#include "uilib/activex/active_control_interfaces.h"
#include "uilib/activex/active_label.h"
#include "uilib/windows/ancestor.h"
#include "uilib/render/img.h"

#include <memory>
#include <string>

// The image object the rich text control embeds for every picture in its text: holds one
// image, draws it where it is placed, animates it, and carries the caller's texts. Shown either
// by a rich text control (SetRichEdit) or, windowless and in place, by a window's container
// site (IOleObject::DoVerb). Plain or aggregated. UI thread only.
class CxActiveControl : public ComObjectRoot,
                        public IActiveControl,
                        public IPersistPropertyBag,
                        public IOleControl,
                        public IOleObject,
                        public IOleInPlaceActiveObject,
                        public IViewObjectEx,
                        public IOleInPlaceObjectWindowless,
                        public IPersistStorage,
                        public ISpecifyPropertyPages,
                        public IQuickActivate,
                        public IDataObject,
                        public IConnectionPointContainer,
                        public ISupportErrorInfo,
                        public IProvideClassInfo2 {
 public:
  explicit CxActiveControl(IUnknown* outer);
  COM_DELEGATING_UNKNOWN()

  // IDispatch: there is no type library.
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, DWORD, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, wchar_t**, UINT, DWORD, LONG*) override { return E_NOTIMPL; }
  HRESULT Invoke(LONG, REFIID, DWORD, WORD, void*, VARIANT*, void*, UINT*) override {
    return E_NOTIMPL;
  }

  // IActiveControl.
  HRESULT LoadFile(BSTR path) override;
  HRESULT LoadResource(HMODULE module, int id, BSTR type) override;
  HRESULT LoadMemory(const uint8_t* bytes, int length, BSTR key) override;
  HRESULT GetImageData(void** data, int* length, int* format) override;
  HRESULT SetTag(BSTR tag) override;
  HRESULT GetTag(BSTR* tag) override;
  HRESULT GetPath(BSTR* path) override;
  HRESULT SetRichEdit(IActiveControlHost* host) override;
  HRESULT GetImageSize(int* width, int* height) override;
  HRESULT SetAutoFit(int fit) override;
  HRESULT FitToWidth(VARIANT* record) override;
  HRESULT SetMargins(VARIANT* margins) override;
  HRESULT HitTestCorner(MSG* message) override;
  HRESULT GetWidth(int* width) override;
  HRESULT GetHeight(int* height) override;
  HRESULT GetUserData(VARIANT* data) override;
  HRESULT SetUserData(VARIANT* data) override;
  HRESULT SetToolTipText(BSTR text) override;
  HRESULT GetToolTipText(BSTR* text) override;
  HRESULT SetIntValue(int value) override;
  HRESULT LoadHBitmap(HBITMAP bitmap, BSTR key) override;
  HRESULT SetCopyText(BSTR text) override;
  HRESULT GetCopyText(BSTR* text) override;
  HRESULT SetLabel(VARIANT* label) override;
  HRESULT GetLabel(VARIANT* label) override;
  HRESULT SetHostedControl(VARIANT* control) override;
  HRESULT OnMessage(VARIANT* message) override;
  HRESULT SetInsetFlag(int flag) override;
  HRESULT SetHostedNeedLayout(int value, int quiet) override;
  HRESULT Draw(CxGraphics* graphics) override;
  HRESULT ClearRect(int unused) override;

  // IPersist, IPersistPropertyBag, IPersistStorage: the object keeps no properties.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT InitNew() override { return S_OK; }
  HRESULT Load(IPropertyBag*, IErrorLog*) override { return S_OK; }
  HRESULT Save(IPropertyBag*, BOOL, BOOL) override { return S_OK; }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT InitNew(IStorage*) override { return S_OK; }
  HRESULT Load(IStorage*) override { return S_OK; }
  HRESULT Save(IStorage*, BOOL) override { return S_OK; }
  HRESULT SaveCompleted(IStorage*) override { return S_OK; }
  HRESULT HandsOffStorage() override { return S_OK; }

  // IOleControl.
  HRESULT GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
  HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
  HRESULT OnAmbientPropertyChange(LONG) override { return S_OK; }
  HRESULT FreezeEvents(BOOL) override { return S_OK; }

  // IOleObject.
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT GetClientSite(IOleClientSite** site) override;
  HRESULT SetHostNames(const wchar_t*, const wchar_t*) override { return S_OK; }
  HRESULT Close(DWORD save_option) override;
  HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  // Primary, show, in-place and UI activation all activate windowless in the given site (or
  // the client site); hide deactivates.
  HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                 const RECT* position) override;
  HRESULT EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
  HRESULT Update() override;
  HRESULT IsUpToDate() override { return S_OK; }
  HRESULT GetUserClassID(CLSID* clsid) override;
  HRESULT GetUserType(DWORD, wchar_t**) override { return E_NOTIMPL; }
  HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
  HRESULT EnumAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow (of the in-place interfaces): a windowless object has no window.
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceActiveObject.
  HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
  HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  HRESULT EnableModeless(BOOL) override { return S_OK; }

  // IViewObject, IViewObject2, IViewObjectEx.
  HRESULT Draw(DWORD aspect, LONG index, void* aspect_data, DVTARGETDEVICE* device, HDC target_dc,
               HDC dc, const RECTL* bounds, const RECTL* metafile_bounds, ContinueDrawFn keep_going,
               ULONG_PTR keep_going_argument) override;
  HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
    return E_NOTIMPL;
  }
  HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
  HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, SIZEL* size) override;
  HRESULT GetRect(DWORD aspect, RECTL* rect) override;
  HRESULT GetViewStatus(DWORD* status) override;
  HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT point, LONG close_hint,
                        DWORD* result) override;
  HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* rect, LONG close_hint,
                       DWORD* result) override;
  HRESULT GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL*) override {
    return E_NOTIMPL;
  }

  // IOleInPlaceObject, IOleInPlaceObjectWindowless.
  HRESULT InPlaceDeactivate() override;
  HRESULT UIDeactivate() override { return S_OK; }
  HRESULT SetObjectRects(const RECT* position, const RECT* clip) override;
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
  // The window message goes to the hosted control as IActiveControl::OnMessage would take it;
  // *result 1 when it handled it, else 0 (S_FALSE).
  HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HRESULT GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }

  // ISpecifyPropertyPages: none.
  HRESULT GetPages(CAUUID* pages) override;
  // IQuickActivate: containers fall back to the usual activation.
  HRESULT QuickActivate(QACONTAINER*, QACONTROL*) override { return E_NOTIMPL; }
  HRESULT SetContentExtent(SIZEL* size) override { return SetExtent(DVASPECT_CONTENT, size); }
  HRESULT GetContentExtent(SIZEL* size) override { return GetExtent(DVASPECT_CONTENT, size); }

  // IDataObject: the object offers no data of its own; the rich text control copies it.
  HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  // IConnectionPointContainer: no event is ever fired, so there is nothing to connect to.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
  // ISupportErrorInfo: only the custom interface.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
  // IProvideClassInfo2: no type information; the events interface by its identifier.
  HRESULT GetClassInfo(ITypeInfo** info) override;
  HRESULT GetGUID(DWORD kind, GUID* guid) override;

  // The object's draw in `bounds` on `dc` (the text services' or the container's).
  HRESULT DrawView(HDC dc, const RECT& bounds);

  // One step of the animation: adds `elapsed` ms when the object is shown, drawn and loaded;
  // when its frame delay (at least 100 ms) has passed, empties its rect into *repaint, advances
  // the image one frame and answers true.
  bool AdvanceAnimation(uint32_t elapsed, RECT* repaint);
  // Asks whoever shows the object to repaint `rect`.
  void Repaint(const RECT& rect);
  IActiveControlHost* GetRichEdit() const { return host_; }

 private:
  ~CxActiveControl() override;
  void* FindInterface(REFIID iid) override;
  void AfterLoad();
  void DrawLabel(CxGraphics& graphics, const RECT& target);
  HRESULT InPlaceActivate(IOleClientSite* site);
  // The rect objects are placed relative to: the rich text control's client rect, or the
  // in-place window's client area.
  RECT HostClientRect();
  bool IsHostShown();

  std::unique_ptr<CxAncestor> hosted_;
  std::unique_ptr<StActiveLabel> label_;
  int auto_fit_ = 0;
  int inset_flag_ = 1;
  LONG margin_left_ = 0, margin_right_ = 0;
  std::wstring tag_, path_, tooltip_, copy_text_;
  CxImg image_;
  RECT rect_{};
  int value_ = 0;
  IActiveControlHost* host_ = nullptr;
  void* user_data_ = nullptr;
  uint32_t elapsed_ = 0;
  SIZEL extent_{0, 0};
  // Standard OLE state: the container's sites (held references) and the view's advise sink.
  IOleClientSite* client_site_ = nullptr;
  IOleInPlaceSiteWindowless* in_place_site_ = nullptr;
  IAdviseSink* view_sink_ = nullptr;
  RECT position_{};
};

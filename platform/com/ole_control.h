/*
 * Sets out the binary contract between a windowless control and its container: interface ids,
 * status codes, verb numbers and structs of pure virtual methods. A caller moves from one
 * interface to another by QueryInterface with an id from the list, then calls through the struct
 * of the same name. The container's side is made of sites, frames and the container itself; the
 * control's side is made of the object, view, persistence and control interfaces. Calls go by
 * position in the virtual table, so moving a method or changing a base struct breaks callers built
 * against the old order even though the code still compiles.
 */
#pragma once

#include "platform/com/data_object.h"
#include "platform/com/variant.h"
#include "platform/gfx/gdi_types.h"

// The embedding, in-place and view interfaces of windowless controls and their containers, in
// the platform's slot order. Types no caller here looks into (monikers, type information,
// property bags, palettes) travel as opaque pointers.

struct SIZEL {
  // By OLE's convention the extents of a control are in hundredths of a millimetre, not pixels:
  // 2540 is one inch, or 96 pixels at 96 dpi.
  LONG cx = 0;
  LONG cy = 0;
};
using RECTL = RECT;

// Incomplete types: a pointer to one can be passed on or tested for null, but even Release does
// not compile on it, since its IUnknown base is not known here.
struct IMoniker;
struct IBindCtx;
struct IBindStatusCallback;
struct IEnumOLEVERB;
struct IPropertyBag;
struct IErrorLog;
struct ITypeInfo;
struct IConnectionPoint;
struct IEnumConnectionPoints;
struct OLEINPLACEFRAMEINFO;
struct CONTROLINFO;
struct QACONTAINER;
struct QACONTROL;
struct DVEXTENTINFO;
struct LOGPALETTE;

// The ids that end in C0 ... 46 differ only in their first number, so one wrong digit still
// compiles and asks for another interface: 0x112 is IOleObject, 0x113 IOleInPlaceObject.
inline constexpr IID IID_IDispatch = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistStorage = {0x0000010A, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersist = {0x0000010C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject = {0x0000010D, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IAdviseSink = {0x0000010F, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleObject = {0x00000112, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObject = {0x00000113, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleWindow = {0x00000114, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceUIWindow = {0x00000115, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceFrame = {0x00000116, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceActiveObject = {
    0x00000117, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleClientSite = {0x00000118, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceSite = {0x00000119, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IParseDisplayName = {0x0000011A, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleContainer = {0x0000011B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject2 = {0x00000127, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObjectEx = {
    0x3AF24292, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
inline constexpr IID IID_IOleInPlaceObjectWindowless = {
    0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
inline constexpr IID IID_IOleInPlaceSiteEx = {
    0x9C2CAD80, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
// QueryInterface compares ids and knows nothing of C++ bases. An object that answers this id has
// to answer those of IOleInPlaceSiteEx, IOleInPlaceSite and IOleWindow too; the same pointer
// serves for all four.
inline constexpr IID IID_IOleInPlaceSiteWindowless = {
    0x922EADA0, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
inline constexpr IID IID_IOleControl = {
    0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo = {
    0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_ISpecifyPropertyPages = {
    0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo2 = {
    0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IPersistPropertyBag = {
    0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IQuickActivate = {
    0xCF51ED10, 0x62FE, 0x11CF, {0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0x36}};
inline constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_IBindHost = {
    0xFC4801A1, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};

// The top bit of an HRESULT marks failure; the casts make the step from an unsigned literal to the
// signed type explicit.
constexpr HRESULT INPLACE_E_NOTOOLSPACE = static_cast<HRESULT>(0x800401A1u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004u);
constexpr HRESULT OLEOBJ_E_NOVERBS = static_cast<HRESULT>(0x80040180u);
// A success code, unlike OLEOBJ_E_NOVERBS, from which it differs only in the top bit (0x00040180
// against 0x80040180). A test for failure lets it through, so compare with S_OK where the
// difference matters.
constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802Bu);

// Verbs from zero up belong to the object's own list, with zero as its default action; the
// negative ones are predefined by OLE and mean the same for every object.
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr DWORD ACTIVATE_WINDOWLESS = 1;
// Zero is the value that saves, so discarding changes has to be asked for explicitly.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD VIEWSTATUS_OPAQUE = 1;
// Grades rather than bits: OLE defines 1 (transparent) and 2 (close) between these two, so compare
// with HITRESULT_HIT instead of testing for non-zero.
inline constexpr DWORD HITRESULT_OUTSIDE = 0;
inline constexpr DWORD HITRESULT_HIT = 3;
inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, DWORD locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, wchar_t** names, UINT count, DWORD locale,
                                LONG* ids) = 0;
  // params and exception are untyped here, so the compiler cannot check what is passed. By the
  // IDispatch convention params is a DISPPARAMS whose arguments are stored last first: for f(a, b)
  // entry 0 is b.
  virtual HRESULT Invoke(LONG id, REFIID iid, DWORD locale, WORD flags, void* params,
                         VARIANT* result, void* exception, UINT* bad_argument) = 0;
};

struct IAdviseSink : IUnknown {
  virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual void OnViewChange(DWORD aspect, LONG index) = 0;
  virtual void OnRename(IMoniker* moniker) = 0;
  virtual void OnSave() = 0;
  virtual void OnClose() = 0;
};

struct IParseDisplayName : IUnknown {
  virtual HRESULT ParseDisplayName(IBindCtx* bind_context, wchar_t* name, ULONG* eaten,
                                   IMoniker** moniker) = 0;
};
// The base takes the first slots: 0 to 2 are IUnknown's, 3 is ParseDisplayName, 4 EnumObjects and
// 5 LockContainer. Deriving straight from IUnknown would shift the last two.
struct IOleContainer : IParseDisplayName {
  virtual HRESULT EnumObjects(DWORD flags, IUnknown** objects) = 0;
  virtual HRESULT LockContainer(BOOL lock) = 0;
};

struct IOleWindow : IUnknown {
  // A control that is active without a window has none to give and answers with a failure, so
  // check the result before using the handle.
  virtual HRESULT GetWindow(HWND* window) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;
};
struct IOleInPlaceUIWindow : IOleWindow {
  virtual HRESULT GetBorder(RECT* border) = 0;
  // widths holds four border thicknesses, not a rectangle: left 10 and top 30 ask for 10 pixels on
  // the left side and 30 along the top.
  virtual HRESULT RequestBorderSpace(const RECT* widths) = 0;
  virtual HRESULT SetBorderSpace(const RECT* widths) = 0;
  // object is typed as plain IUnknown, so a frame that wants to forward keys to it has to query
  // for IOleInPlaceActiveObject first.
  virtual HRESULT SetActiveObject(IUnknown* object, const wchar_t* name) = 0;
};
struct IOleInPlaceFrame : IOleInPlaceUIWindow {
  // The shared menu is built in steps: the frame adds its entries here, the object adds its own,
  // SetMenu installs the result, and RemoveMenus takes the frame's entries out before the object
  // destroys the menu.
  virtual HRESULT InsertMenus(HMENU menu, void* widths) = 0;
  virtual HRESULT SetMenu(HMENU menu, void* ole_menu, HWND active_object) = 0;
  virtual HRESULT RemoveMenus(HMENU menu) = 0;
  virtual HRESULT SetStatusText(const wchar_t* text) = 0;
  virtual HRESULT EnableModeless(BOOL enable) = 0;
  virtual HRESULT TranslateAccelerator(MSG* message, WORD id) = 0;
};

struct IOleClientSite : IUnknown {
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  virtual HRESULT GetContainer(IOleContainer** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;
};

struct IOleInPlaceSite : IOleWindow {
  // Activation runs in order: this question, then OnInPlaceActivate, GetWindowContext and, when
  // the control takes the user interface, OnUIActivate. Leaving runs the other way, with
  // OnUIDeactivate before OnInPlaceDeactivate.
  virtual HRESULT CanInPlaceActivate() = 0;
  virtual HRESULT OnInPlaceActivate() = 0;
  virtual HRESULT OnUIActivate() = 0;
  // The frame and document pointers come with references the caller releases. document may be null
  // when the document window is the frame itself.
  virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                   RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* info) = 0;
  virtual HRESULT Scroll(SIZE extent) = 0;
  virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
  virtual HRESULT OnInPlaceDeactivate() = 0;
  virtual HRESULT DiscardUndoState() = 0;
  virtual HRESULT DeactivateAndUndo() = 0;
  // Only a request from the control: the new position takes effect when the container answers with
  // IOleInPlaceObject::SetObjectRects.
  virtual HRESULT OnPosRectChange(const RECT* position) = 0;
};
struct IOleInPlaceSiteEx : IOleInPlaceSite {
  virtual HRESULT OnInPlaceActivateEx(BOOL* no_redraw, DWORD flags) = 0;
  virtual HRESULT OnInPlaceDeactivateEx(BOOL no_redraw) = 0;
  virtual HRESULT RequestUIActivate() = 0;
};
// What a windowed control takes from its own window, this one borrows from the container through
// the site: mouse capture, keyboard focus, device contexts and repaints.
struct IOleInPlaceSiteWindowless : IOleInPlaceSiteEx {
  virtual HRESULT CanWindowlessActivate() = 0;
  // The answer is the result code itself: S_OK when this control has the capture, S_FALSE when
  // not. Both pass a test for success, so compare with S_OK; GetFocus works alike.
  virtual HRESULT GetCapture() = 0;
  virtual HRESULT SetCapture(BOOL capture) = 0;
  virtual HRESULT GetFocus() = 0;
  virtual HRESULT SetFocus(BOOL focus) = 0;
  // Each successful call has to be matched by ReleaseDC on the same site when the drawing is done.
  virtual HRESULT GetDC(const RECT* rect, DWORD flags, HDC* dc) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  // Null rect: the whole object.
  virtual HRESULT InvalidateRect(const RECT* rect, BOOL erase) = 0;
  virtual HRESULT InvalidateRgn(HRGN region, BOOL erase) = 0;
  virtual HRESULT ScrollRect(int dx, int dy, const RECT* scroll, const RECT* clip) = 0;
  virtual HRESULT AdjustRect(RECT* rect) = 0;
  virtual HRESULT OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                     LRESULT* result) = 0;
};

struct IOleObject : IUnknown {
  // Null detaches the object. Object and site usually hold references to each other, so a
  // container that skips this before its last Release can leave both alive.
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT SetHostNames(const wchar_t* application, const wchar_t* document) = 0;
  virtual HRESULT Close(DWORD save_option) = 0;
  virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
  virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
  virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                         const RECT* position) = 0;
  virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT IsUpToDate() = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  // The text is allocated for the caller, who frees it with CoTaskMemFree.
  virtual HRESULT GetUserType(DWORD form, wchar_t** type) = 0;
  virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
  // connection receives the number that Unadvise later needs; several sinks can be connected at
  // once, each under its own number.
  virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT Unadvise(DWORD connection) = 0;
  virtual HRESULT EnumAdvise(IEnumSTATDATA** advises) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
  virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;
};

using ULONG_PTR = std::uintptr_t;
using ContinueDrawFn = BOOL (*)(ULONG_PTR);

// Drawing does not depend on activation, so a container can paint an inactive control through this
// interface. For a control active without a window OLE lets bounds be null, meaning the rectangle
// of the last SetObjectRects.
struct IViewObject : IUnknown {
  // bounds: where the object goes on dc, in the dc's coordinates.
  virtual HRESULT Draw(DWORD aspect, LONG index, void* aspect_data, DVTARGETDEVICE* device,
                       HDC target_dc, HDC dc, const RECTL* bounds, const RECTL* metafile_bounds,
                       ContinueDrawFn keep_going, ULONG_PTR keep_going_argument) = 0;
  virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspect_data, DVTARGETDEVICE* device,
                              HDC target_dc, LOGPALETTE** colours) = 0;
  virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspect_data, DWORD* freeze) = 0;
  virtual HRESULT Unfreeze(DWORD freeze) = 0;
  // Holds a single sink, unlike IOleObject::Advise: a second call replaces the first sink and null
  // removes it.
  virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
  virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;
};
struct IViewObject2 : IViewObject {
  // The parameters differ from IOleObject::GetExtent, so a class that implements both interfaces
  // has to override two separate methods.
  virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, SIZEL* size) = 0;
};
struct IViewObjectEx : IViewObject2 {
  virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
  virtual HRESULT GetViewStatus(DWORD* status) = 0;
  // The HRESULT says only whether the question could be answered; the hit itself is in result.
  // point and bounds have to be in the same coordinates.
  virtual HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT point, LONG close_hint,
                                DWORD* result) = 0;
  virtual HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* rect, LONG close_hint,
                               DWORD* result) = 0;
  virtual HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, HDC target_dc,
                                   DVEXTENTINFO* info, SIZEL* size) = 0;
};

struct IOleInPlaceObject : IOleWindow {
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT UIDeactivate() = 0;
  // position is the whole object and clip the part that may show. With position 200 wide and clip
  // 150 wide the control still lays itself out for 200 and paints 150.
  virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
  virtual HRESULT ReactivateAndUndo() = 0;
};
struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
  // S_FALSE means the control did not handle the message and the container should treat it as its
  // own; result counts only with S_OK.
  virtual HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  virtual HRESULT GetDropTarget(IDropTarget** target) = 0;
};

// Has IOleWindow as a base of its own, so a class that also implements IOleInPlaceObject holds two
// IOleWindow and two IUnknown bases. A plain cast to IUnknown is then ambiguous, and
// QueryInterface has to pick the same one each time to keep the object's identity.
struct IOleInPlaceActiveObject : IOleWindow {
  virtual HRESULT TranslateAccelerator(MSG* message) = 0;
  virtual HRESULT OnFrameWindowActivate(BOOL active) = 0;
  virtual HRESULT OnDocWindowActivate(BOOL active) = 0;
  virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window, BOOL frame) = 0;
  virtual HRESULT EnableModeless(BOOL enable) = 0;
};

struct IOleControl : IUnknown {
  virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
  virtual HRESULT OnMnemonic(MSG* message) = 0;
  // Carries only the id of the changed property; the control reads the new value back from its
  // site's IDispatch. An id of -1 means that several may have changed.
  virtual HRESULT OnAmbientPropertyChange(LONG dispatch_id) = 0;
  virtual HRESULT FreezeEvents(BOOL freeze) = 0;
};

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};
struct IPersistPropertyBag : IPersist {
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
  virtual HRESULT Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) = 0;
};
struct IPersistStorage : IPersist {
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT InitNew(IStorage* storage) = 0;
  virtual HRESULT Load(IStorage* storage) = 0;
  // After this call the object must not write to its storage until SaveCompleted; HandsOffStorage
  // makes it let go of the storage altogether.
  virtual HRESULT Save(IStorage* storage, BOOL same_as_load) = 0;
  virtual HRESULT SaveCompleted(IStorage* storage) = 0;
  virtual HRESULT HandsOffStorage() = 0;
};

// A counted list of GUIDs; the receiver frees pElems with CoTaskMemFree.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
  virtual HRESULT GetPages(CAUUID* pages) = 0;
};
struct IQuickActivate : IUnknown {
  virtual HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) = 0;
  virtual HRESULT SetContentExtent(SIZEL* size) = 0;
  virtual HRESULT GetContentExtent(SIZEL* size) = 0;
};
struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  // iid names an outgoing interface, one the control calls and the container implements, so
  // QueryInterface on the control is not the way to find it.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};
struct ISupportErrorInfo : IUnknown {
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};
struct IProvideClassInfo : IUnknown {
  virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};
struct IProvideClassInfo2 : IProvideClassInfo {
  virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;
};

struct IBindHost : IUnknown {
  virtual HRESULT CreateMoniker(wchar_t* name, IBindCtx* bind_context, IMoniker** moniker,
                                DWORD reserved) = 0;
  virtual HRESULT MonikerBindToStorage(IMoniker* moniker, IBindCtx* bind_context,
                                       IBindStatusCallback* callback, REFIID iid,
                                       void** object) = 0;
  virtual HRESULT MonikerBindToObject(IMoniker* moniker, IBindCtx* bind_context,
                                      IBindStatusCallback* callback, REFIID iid, void** object) = 0;
};

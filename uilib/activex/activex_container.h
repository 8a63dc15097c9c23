/*
 * Lets each library window pose as an OLE in-place site without hosting anything. Pure interfaces
 * lay out the calls a client may make, and one class implements them together, answering nearly
 * all with a constant. The only site state is a window handle, stored by SetWindow and dropped
 * when the window reports its destruction, plus a reference count that is kept for form.
 */
#pragma once

#include "uilib/activex/active_control_interfaces.h"

#include <atomic>

// Above the signed 32-bit maximum, hence the cast; the value becomes negative, which is what makes
// FAILED() true for it.
constexpr HRESULT INPLACE_E_NOTOOLSPACE = static_cast<HRESULT>(0x800401A1u);

// A query compares all 128 bits, and these five differ in the first field alone, so one wrong
// digit there makes an interface unreachable or mistaken for another.
inline constexpr IID IID_IParseDisplayName = {0x0000011A, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleContainer = {0x0000011B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleWindow = {0x00000114, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceUIWindow = {0x00000115, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceFrame = {0x00000116, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// COM callers reach methods by vtable position, so in these interfaces the order of declarations
// and bases is the contract: append nothing, move nothing.
struct IParseDisplayName : IUnknown {
  virtual HRESULT ParseDisplayName(void* bind_context, wchar_t* name, ULONG* eaten,
                                   void** moniker) = 0;
};
struct IOleContainer : IParseDisplayName {
  virtual HRESULT EnumObjects(DWORD flags, void** objects) = 0;
  virtual HRESULT LockContainer(BOOL lock) = 0;
};
struct IOleWindow : IUnknown {
  virtual HRESULT GetWindow(HWND* window) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;
};
struct IOleInPlaceUIWindow : IOleWindow {
  virtual HRESULT GetBorder(RECT* border) = 0;
  virtual HRESULT RequestBorderSpace(const RECT* widths) = 0;
  virtual HRESULT SetBorderSpace(const RECT* widths) = 0;
  virtual HRESULT SetActiveObject(void* object, const wchar_t* name) = 0;
};
// The single inheritance chain means one frame pointer also serves as IOleInPlaceUIWindow and
// IOleWindow.
struct IOleInPlaceFrame : IOleInPlaceUIWindow {
  virtual HRESULT InsertMenus(void* menu, void* widths) = 0;
  virtual HRESULT SetMenu(void* menu, void* ole_menu, HWND active_object) = 0;
  virtual HRESULT RemoveMenus(void* menu) = 0;
  virtual HRESULT SetStatusText(const wchar_t* text) = 0;
  virtual HRESULT EnableModeless(BOOL enable) = 0;
  virtual HRESULT TranslateAccelerator(void* message, WORD id) = 0;
};

// The library's minimal dispatch part: no type information, no members.
class MinimumIDispatchImpl : public IDispatch {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, DWORD, void**) override { return E_NOTIMPL; }
  // Nothing is written to the id array, so a caller must test the result before reading it.
  HRESULT GetIDsOfNames(REFIID, wchar_t**, UINT, DWORD, LONG*) override { return E_NOTIMPL; }
  HRESULT Invoke(LONG, REFIID, DWORD, WORD, void*, VARIANT*, void*, UINT*) override {
    return E_NOTIMPL;
  }
};

// The OLE container part of every library window: fixed answers, the window's handle while it
// exists. Owned by its window; references never end its life. UI thread (the count is atomic).
class ActiveXContainerImpl : public IOleContainer,
                             public IOleInPlaceFrame,
                             public MinimumIDispatchImpl {
 public:
  ActiveXContainerImpl() = default;
  virtual ~ActiveXContainerImpl() = default;
  ActiveXContainerImpl(const ActiveXContainerImpl&) = delete;
  ActiveXContainerImpl& operator=(const ActiveXContainerImpl&) = delete;

  // IUnknown is inherited along three paths, so a cast to it has to name one base, and the same
  // one every time, because COM clients compare IUnknown pointers to tell objects apart.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
  // From the initial 1, AddRef returns 2 and Release 1 again. Reaching zero deletes nothing, so a
  // client's reference does not keep the pointer valid once the window is gone.
  ULONG Release() override { return static_cast<ULONG>(--refs_); }

  HRESULT ParseDisplayName(void*, wchar_t*, ULONG*, void**) override { return E_NOTIMPL; }
  HRESULT EnumObjects(DWORD, void**) override { return E_NOTIMPL; }
  HRESULT LockContainer(BOOL) override { return E_NOTIMPL; }

  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT GetBorder(RECT*) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT RequestBorderSpace(const RECT*) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT SetBorderSpace(const RECT*) override { return E_UNEXPECTED; }
  // Reports success but keeps neither argument, so no reference to the object is taken.
  HRESULT SetActiveObject(void*, const wchar_t*) override { return S_OK; }
  HRESULT InsertMenus(void*, void*) override { return E_UNEXPECTED; }
  HRESULT SetMenu(void*, void*, HWND) override { return E_UNEXPECTED; }
  HRESULT RemoveMenus(void*) override { return E_UNEXPECTED; }
  HRESULT SetStatusText(const wchar_t*) override { return E_UNEXPECTED; }
  HRESULT EnableModeless(BOOL) override { return E_UNEXPECTED; }
  // S_FALSE is a success code that says the key was not translated, so the caller carries on with
  // it.
  HRESULT TranslateAccelerator(void*, WORD) override { return S_FALSE; }

  void SetWindow(HWND window) { window_ = window; }
  // The window offers WM_CREATE, WM_INITDIALOG and WM_DESTROY first; the site forgets the
  // handle at WM_DESTROY and leaves every message to the window (false: not handled).
  bool OnWindowMessage(UINT message);

 private:
  HWND window_ = nullptr;
  std::atomic<int32_t> refs_{1};
};

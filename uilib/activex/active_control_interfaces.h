#pragma once

#include "platform/com/unknown.h"
#include "platform/com/data_object.h"
#include "platform/com/variant.h"

class CxGraphics;
class IActiveControlHost;

// The control's class and its custom interface, identified by numbers of the program's own.
inline constexpr CLSID CLSID_CxActiveControl = {
    0x9a4848b6, 0x1603, 0x4c40, {0x9d, 0xb9, 0xb4, 0x6e, 0x89, 0x7c, 0x90, 0x81}};
inline constexpr IID IID_IActiveControl = {
    0x101b1e67, 0x7a4f, 0x452b, {0x98, 0xbe, 0x4f, 0x12, 0x7c, 0xe4, 0xbf, 0x25}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct SIZEL {
  LONG cx;
  LONG cy;
};

// Late binding over a type library; the module carries none.
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, DWORD locale, void** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, wchar_t** names, UINT count, DWORD locale,
                                LONG* ids) = 0;
  virtual HRESULT Invoke(LONG id, REFIID iid, DWORD locale, WORD flags, void* params,
                         VARIANT* result, void* exception, UINT* bad_argument) = 0;
};

// The embedded-object operations the image control's callers use.
struct IOleObject : IUnknown {
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
  virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT Close(DWORD save_option) = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
};

// The image control's own interface, after the dispatch slots. A byref variant has type
// exactly VT_BYREF and carries a pointer; any other variant is ignored.
struct IActiveControl : IDispatch {
  virtual HRESULT LoadFile(BSTR path) = 0;
  virtual HRESULT LoadMemory(const uint8_t* bytes, int length, BSTR key) = 0;
  // With an image: *format 3 and the image as PNG in a malloc'ed buffer the caller frees.
  virtual HRESULT GetImageData(void** data, int* length, int* format) = 0;
  virtual HRESULT SetTag(BSTR tag) = 0;
  virtual HRESULT GetTag(BSTR* tag) = 0;
  virtual HRESULT GetPath(BSTR* path) = 0;
  virtual HRESULT SetHost(IActiveControlHost* host) = 0;
  virtual HRESULT GetImageSize(int* width, int* height) = 0;
  virtual HRESULT SetAutoFit(int fit) = 0;
  virtual HRESULT FitToWidth(VARIANT* record) = 0;
  virtual HRESULT SetMargins(VARIANT* margins) = 0;
  virtual HRESULT GetWidth(int* width) = 0;
  virtual HRESULT GetHeight(int* height) = 0;
  virtual HRESULT GetUserData(VARIANT* data) = 0;
  virtual HRESULT SetUserData(VARIANT* data) = 0;
  virtual HRESULT SetToolTipText(BSTR text) = 0;
  virtual HRESULT GetToolTipText(BSTR* text) = 0;
  virtual HRESULT SetIntValue(int value) = 0;
  virtual HRESULT SetCopyText(BSTR text) = 0;
  virtual HRESULT GetCopyText(BSTR* text) = 0;
  // Byref: a StActiveLabel to copy in (null removes the label) / receives the own record.
  virtual HRESULT SetLabel(VARIANT* label) = 0;
  virtual HRESULT GetLabel(VARIANT* label) = 0;
  // Byref: a CxAncestor (null removes it), owned from then on; deleted when replaced.
  virtual HRESULT SetHostedControl(VARIANT* control) = 0;
  // Byref: a MSG for the hosted control.
  virtual HRESULT OnMessage(VARIANT* message) = 0;
  virtual HRESULT SetInsetFlag(int flag) = 0;
  virtual HRESULT SetHostedNeedLayout(int value, int quiet) = 0;
  virtual HRESULT Draw(CxGraphics* graphics) = 0;
  virtual HRESULT ClearRect(int unused) = 0;
};

#pragma once

#include "platform/com/ole_control.h"
#include "platform/gfx/gdi_types.h"

class CxGraphics;
class IActiveControlHost;

// The control's class, its custom interface and its (never fired) events interface, identified
// by numbers of the program's own.
inline constexpr CLSID CLSID_CxActiveControl = {
    0x9a4848b6, 0x1603, 0x4c40, {0x9d, 0xb9, 0xb4, 0x6e, 0x89, 0x7c, 0x90, 0x81}};
inline constexpr IID IID_IActiveControl = {
    0x101b1e67, 0x7a4f, 0x452b, {0x98, 0xbe, 0x4f, 0x12, 0x7c, 0xe4, 0xbf, 0x25}};
inline constexpr IID DIID_IActiveControlEvents = {
    0xef9d3b1f, 0x3e9f, 0x40a6, {0x82, 0x81, 0x50, 0xbc, 0x4b, 0x92, 0xe8, 0xdc}};

// The image control's own interface, after the dispatch slots. A byref variant has type
// exactly VT_BYREF and carries a pointer; any other variant is ignored.
struct IActiveControl : IDispatch {
  virtual HRESULT LoadFile(BSTR path) = 0;
  // An image resource of the program (module null: this executable) by number and type.
  virtual HRESULT LoadResource(HMODULE module, int id, BSTR type) = 0;
  virtual HRESULT LoadMemory(const uint8_t* bytes, int length, BSTR key) = 0;
  // With an image: *format 3 and the image as PNG in a malloc'ed buffer the caller frees.
  // E_FAIL (data null, length 0) when the image cannot be encoded.
  virtual HRESULT GetImageData(void** data, int* length, int* format) = 0;
  virtual HRESULT SetTag(BSTR tag) = 0;
  virtual HRESULT GetTag(BSTR* tag) = 0;
  virtual HRESULT GetPath(BSTR* path) = 0;
  // The rich text control that shows the object (null: none); not owned.
  virtual HRESULT SetRichEdit(IActiveControlHost* host) = 0;
  virtual HRESULT GetImageSize(int* width, int* height) = 0;
  virtual HRESULT SetAutoFit(int fit) = 0;
  virtual HRESULT FitToWidth(VARIANT* record) = 0;
  virtual HRESULT SetMargins(VARIANT* margins) = 0;
  // S_FALSE when the object has no rect; S_OK without a host; otherwise S_FALSE.
  virtual HRESULT HitTestCorner(MSG* message) = 0;
  virtual HRESULT GetWidth(int* width) = 0;
  virtual HRESULT GetHeight(int* height) = 0;
  virtual HRESULT GetUserData(VARIANT* data) = 0;
  virtual HRESULT SetUserData(VARIANT* data) = 0;
  virtual HRESULT SetToolTipText(BSTR text) = 0;
  virtual HRESULT GetToolTipText(BSTR* text) = 0;
  virtual HRESULT SetIntValue(int value) = 0;
  // A copy of the bitmap's pixels; the bitmap stays the caller's.
  virtual HRESULT LoadHBitmap(HBITMAP bitmap, BSTR key) = 0;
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

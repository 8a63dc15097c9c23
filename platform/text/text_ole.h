#pragma once

// The COM shapes the text-services engine and its embedded objects speak: reference-counted
// interfaces with the platform's method names, reduced to the methods the rich edit uses.

#include "platform/gfx/hresult.h"
#include "platform/text/text_records.h"

#include <cstdint>

struct HMENU__;

namespace rtx {

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
  friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ITextHost = {
    0x13E670F4, 0x1A5A, 0x11CF, {0xAB, 0xEB, 0x00, 0xAA, 0x00, 0xB6, 0x5E, 0xA1}};
inline constexpr IID IID_ITextServices = {
    0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

struct IStorage : IUnknown {};
struct IDataObject : IUnknown {};
struct IOleClientSite : IUnknown {};

struct IAdviseSink : IUnknown {
  virtual void OnViewChange(DWORD aspect, LONG index) = 0;
};

struct IOleObject : IUnknown {
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;  // HIMETRIC
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  virtual HRESULT Close(DWORD save_option) = 0;
};

// Reached from an object through QueryInterface(IID_IViewObject). `bounds` are relative to the
// host's client rectangle.
struct IViewObject : IUnknown {
  virtual HRESULT Draw(DWORD aspect, LONG index, void* aspect_info, void* target_device,
                       HDC target_dc, HDC draw_dc, const RECTL* bounds, const RECTL* wbounds,
                       BOOL (*keep_going)(ULONG_PTR), ULONG_PTR keep_going_arg) = 0;
  virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
};

struct REOBJECT {
  DWORD cbStruct = sizeof(REOBJECT);
  LONG cp = 0;
  CLSID clsid;
  IOleObject* poleobj = nullptr;
  IStorage* pstg = nullptr;
  IOleClientSite* polesite = nullptr;
  SIZEL sizel;  // HIMETRIC
  DWORD dvaspect = DVASPECT_CONTENT;
  DWORD dwFlags = 0;
  DWORD_PTR dwUser = 0;  // pointer-sized: callers keep pointers in it
};

using HMENU = ::HMENU__*;

struct IRichEditOle : IUnknown {
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual LONG GetObjectCount() = 0;
  virtual LONG GetLinkCount() = 0;
  virtual HRESULT GetObject(LONG iob, REOBJECT* object, DWORD flags) = 0;
  virtual HRESULT InsertObject(REOBJECT* object) = 0;
};

struct IRichEditOleCallback : IUnknown {
  virtual HRESULT GetNewStorage(IStorage** storage) = 0;
  virtual HRESULT QueryInsertObject(CLSID* clsid, IStorage* storage, LONG cp) = 0;
  virtual HRESULT DeleteObject(IOleObject* object) = 0;
  virtual HRESULT QueryAcceptData(IDataObject* data, UINT* format, DWORD reco, BOOL really,
                                  void* metafile) = 0;
  virtual HRESULT GetClipboardData(CHARRANGE* range, DWORD reco, IDataObject** data) = 0;
  virtual HRESULT GetContextMenu(WORD seltype, IOleObject* object, CHARRANGE* range,
                                 HMENU* menu) = 0;
};

}  // namespace rtx

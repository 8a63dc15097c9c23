/*
 * Declares the binary contract between a rich-edit engine and its host: the engine side lists and
 * inserts embedded objects, while the callback side supplies storage and rules on insertion,
 * deletion, pasted data and menus. Both are pure interfaces, and an object's details travel
 * between them in one plain record.
 */
#pragma once

// The rich-edit interfaces of the text-services engine and its embedded objects, over the
// platform's COM layer.

#include "platform/com/ole_control.h"
#include "platform/text/text_records.h"

namespace rtx {

inline constexpr IID IID_ITextHost = {
    0x13E670F4, 0x1A5A, 0x11CF, {0xAB, 0xEB, 0x00, 0xAA, 0x00, 0xB6, 0x5E, 0xA1}};
inline constexpr IID IID_ITextServices = {
    0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// Copying this copies raw interface pointers without AddRef or Release, so each reference must be
// managed outside it.
struct REOBJECT {
  DWORD cbStruct = sizeof(REOBJECT);
  LONG cp = 0;
  CLSID clsid;
  IOleObject* poleobj = nullptr;
  IStorage* pstg = nullptr;
  IOleClientSite* polesite = nullptr;
  // HIMETRIC is 0.01 mm, so 2540 is one inch, or 96 pixels at 96 dpi.
  SIZEL sizel;  // HIMETRIC
  DWORD dvaspect = DVASPECT_CONTENT;
  DWORD dwFlags = 0;
  DWORD_PTR dwUser = 0;  // pointer-sized: callers keep pointers in it
};

// Declaration order fixes the vtable slots; reordering breaks callers built against the old order.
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
  // The format goes by pointer so the callback can substitute another.
  virtual HRESULT QueryAcceptData(IDataObject* data, UINT* format, DWORD reco, BOOL really,
                                  void* metafile) = 0;
  virtual HRESULT GetClipboardData(CHARRANGE* range, DWORD reco, IDataObject** data) = 0;
  virtual HRESULT GetContextMenu(WORD seltype, IOleObject* object, CHARRANGE* range,
                                 HMENU* menu) = 0;
};

}  // namespace rtx

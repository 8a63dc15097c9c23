#pragma once

#include <cstdint>

#include "platform/text/text_ole.h"

class CTxtWinHost;
class CxRichEdit;

// What the rich edit answers its text services about embedded objects, pasting, the context
// menu and copying: copy and cut hand over a data object with the selection as text and as
// "HTML Format"; a paste is the control's own and the engine imports nothing; a right click
// raises the control's context-menu notification with the tag of a single selected picture.
// Made with one reference; the control and its host outlive it. UI thread only.
class CxRichOleCallBack final : public rtx::IRichEditOleCallback {
 public:
  CxRichOleCallBack(CTxtWinHost* host, CxRichEdit* owner) : host_(host), owner_(owner) {}
  CxRichOleCallBack(const CxRichOleCallBack&) = delete;
  CxRichOleCallBack& operator=(const CxRichOleCallBack&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override;

  // No storage is ever made for an embedded object.
  HRESULT GetNewStorage(IStorage** storage) override;
  HRESULT QueryInsertObject(CLSID* clsid, IStorage* storage, LONG cp) override;
  HRESULT DeleteObject(IOleObject* object) override;
  // A paste runs the control's own paste and answers S_FALSE; a query that only asks whether
  // a paste could be done (really false) pastes nothing and answers S_OK.
  HRESULT QueryAcceptData(IDataObject* data, UINT* format, DWORD reco, BOOL really,
                          void* metafile) override;
  // Copy and cut: a new data object, one reference for the caller, holding its own copy of the
  // text and "HTML Format"; E_NOTIMPL for anything else, so the engine uses its own data.
  HRESULT GetClipboardData(rtx::CHARRANGE* range, DWORD reco, IDataObject** data) override;
  HRESULT GetContextMenu(WORD seltype, IOleObject* object, rtx::CHARRANGE* range,
                         HMENU* menu) override;

 private:
  ~CxRichOleCallBack() = default;

  CTxtWinHost* host_;
  CxRichEdit* owner_;
  std::uint32_t refs_ = 1;
};

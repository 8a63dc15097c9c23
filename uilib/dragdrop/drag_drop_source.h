#pragma once

#include "platform/com/data_object.h"

#include <vector>

// The UI library's data object: a store of (format, medium) pairs that takes media over, hands
// global blocks out as copies, enumerates its formats, and a minimal drop source. It lives
// inside its owner through CComObjectStack2; its references do not govern its lifetime. UI
// thread only.
class CxDragDropSource : public IDataObject, public IDropSource {
 public:
  CxDragDropSource() = default;
  CxDragDropSource(const CxDragDropSource&) = delete;
  CxDragDropSource& operator=(const CxDragDropSource&) = delete;

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  HRESULT QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override;
  HRESULT GiveFeedback(DWORD effect) override;

  // Releases every stored medium and forgets its format. An owner that fills the one object
  // again and again clears it first, so that a format the new content lacks is not served
  // from the content before.
  void Clear();

 protected:
  // Releases every stored medium.
  virtual ~CxDragDropSource();

 private:
  struct Entry {
    FORMATETC format;
    STGMEDIUM medium;
  };
  // The entry for the format's key, or a failure result (added when `add` is set).
  HRESULT FindEntry(const FORMATETC* format, bool add, Entry** found);

  std::vector<Entry> entries_;
  DWORD last_effect_ = DROPEFFECT_NONE;
};

// Embeds a T in its owner: QueryInterface answers IUnknown, IDataObject and IDropSource with
// the object; AddRef and Release always return 1 and never destroy it.
template <typename T>
class CComObjectStack2 final : public T {
 public:
  CComObjectStack2() = default;
  ~CComObjectStack2() override = default;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDataObject)
      *out = static_cast<IDataObject*>(this);
    else if (iid == IID_IDropSource)
      *out = static_cast<IDropSource*>(this);
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // The object's IDataObject, without a reference.
  IDataObject* DataObject() { return this; }
};

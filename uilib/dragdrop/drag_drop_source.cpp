/*
 * Stores data for a drag by format and serves it to drop targets, and also steers the drag as its
 * source. SetData takes media over, FindEntry matches requests to them, and GetData hands out
 * either a shared reference or a copy, so the receiver can release its medium without harming the
 * store. During a drag, GiveFeedback records the target's latest effect and QueryContinueDrag uses
 * it to choose between drop and cancel.
 */
#include "uilib/dragdrop/drag_drop_source.h"

#include "platform/com/format_enumerator.h"

#include <cstring>

namespace {

// The object's identity, or the pointer itself when it does not answer.
IUnknown* IdentityOf(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)) != S_OK ||
      !identity)
    return object;
  // The reference is dropped at once because the pointer is only compared; the caller must keep
  // the object alive meanwhile.
  identity->Release();
  return identity;
}

HRESULT CopyGlobal(HGLOBAL source, HGLOBAL* copy) {
  size_t size = GlobalSize(source);
  const void* from = GlobalLock(source);
  if (!from) return E_OUTOFMEMORY;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
  void* to = block ? GlobalLock(block) : nullptr;
  if (!to) {
    GlobalFree(block);
    GlobalUnlock(source);
    return E_OUTOFMEMORY;
  }
  std::memcpy(to, from, size);
  GlobalUnlock(block);
  GlobalUnlock(source);
  *copy = block;
  return S_OK;
}

}  // namespace

CxDragDropSource::~CxDragDropSource() { Clear(); }

void CxDragDropSource::Clear() {
  // STGMEDIUM has no destructor, so clearing the vector alone would leak the media.
  for (auto& entry : entries_) ReleaseStgMedium(&entry.medium);
  entries_.clear();
}

HRESULT CxDragDropSource::FindEntry(const FORMATETC* format, bool add, Entry** found) {
  if (!format) return E_INVALIDARG;
  if (format->ptd) return DV_E_DVTARGETDEVICE;
  for (auto& entry : entries_) {
    // The medium type is not part of the key. With a global block stored, asking for a stream
    // fails with DV_E_TYMED, while adding one finds the same entry and replaces its medium.
    if (entry.format.cfFormat == format->cfFormat && entry.format.dwAspect == format->dwAspect &&
        entry.format.lindex == format->lindex) {
      if (!add && !(entry.format.tymed & format->tymed)) return DV_E_TYMED;
      *found = &entry;
      return S_OK;
    }
  }
  if (!add) return DV_E_FORMATETC;
  try {
    entries_.push_back(Entry{*format, {}});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // TYMED_NULL marks an entry without data, which tells SetData that there is nothing to release.
  entries_.back().medium.tymed = TYMED_NULL;
  *found = &entries_.back();
  return S_OK;
}

HRESULT CxDragDropSource::QueryGetData(FORMATETC* format) {
  Entry* entry = nullptr;
  return FindEntry(format, false, &entry);
}

HRESULT CxDragDropSource::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  // Only a transfer of ownership is supported; on any failure the medium remains the caller's.
  if (!release) return E_NOTIMPL;
  if (!medium) return E_INVALIDARG;
  Entry* entry = nullptr;
  HRESULT hr = FindEntry(format, true, &entry);
  if (FAILED(hr)) return hr;
  if (entry->medium.tymed != TYMED_NULL) ReleaseStgMedium(&entry->medium);
  entry->medium = *medium;
  // The entry keeps the type really stored: a format offering block or stream, set with a block,
  // afterwards answers for blocks only.
  entry->format.tymed = medium->tymed;
  // A medium released by this very object would keep the object alive through itself.
  if (IUnknown* keeper = entry->medium.pUnkForRelease) {
    if (IdentityOf(keeper) == IdentityOf(static_cast<IDataObject*>(this))) {
      keeper->Release();
      entry->medium.pUnkForRelease = nullptr;
    }
  }
  return S_OK;
}

HRESULT CxDragDropSource::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!medium) return E_INVALIDARG;
  Entry* entry = nullptr;
  HRESULT hr = FindEntry(format, false, &entry);
  if (FAILED(hr)) return hr;
  const STGMEDIUM& stored = entry->medium;
  // These media are shared, and each added reference pays for the receiver's later
  // ReleaseStgMedium.
  if (stored.pUnkForRelease || stored.tymed == TYMED_ISTREAM || stored.tymed == TYMED_ISTORAGE) {
    *medium = stored;
    if (stored.tymed == TYMED_ISTREAM && stored.pstm) stored.pstm->AddRef();
    if (stored.tymed == TYMED_ISTORAGE && stored.pstg) stored.pstg->AddRef();
    if (stored.pUnkForRelease) stored.pUnkForRelease->AddRef();
    return S_OK;
  }
  if (stored.tymed != TYMED_HGLOBAL) return DV_E_TYMED;
  HGLOBAL copy = nullptr;
  // A block without a keeper is freed by whoever releases it, so the receiver needs its own copy.
  hr = CopyGlobal(stored.hGlobal, &copy);
  if (FAILED(hr)) return hr;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = copy;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT CxDragDropSource::EnumFormatEtc(DWORD, IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  std::vector<FORMATETC> formats;
  formats.reserve(entries_.size());
  for (const auto& entry : entries_) formats.push_back(entry.format);
  return CreateFormatEnumerator(std::move(formats), out);
}

HRESULT CxDragDropSource::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
  if (escape_pressed) return DRAGDROP_S_CANCEL;
  // The drag lasts while the left button is down; its release drops only if the last effect was
  // not none.
  if (key_state & MK_LBUTTON) return S_OK;
  return last_effect_ != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

HRESULT CxDragDropSource::GiveFeedback(DWORD effect) {
  last_effect_ = effect;
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

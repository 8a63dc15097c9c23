#include "uilib/dragdrop/drop_target.h"

#include "platform/com/clipboard_formats.h"
#include "platform/com/live_drags.h"

#include <algorithm>

namespace {

FORMATETC GlobalFormat(CLIPFORMAT format) {
  return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Whether the format may be taken from data: control drags only from drags of this process.
bool Deliverable(CLIPFORMAT format, IDataObject* data) {
  return format != kControlDragFormat || IsLiveDragData(data);
}

}  // namespace

std::vector<CLIPFORMAT>::const_iterator FindClipFormat(
    std::vector<CLIPFORMAT>::const_iterator first, std::vector<CLIPFORMAT>::const_iterator last,
    CLIPFORMAT format) {
  return std::find(first, last, format);
}

// A registration holds a reference, so a target being freed is registered nowhere.
CxIDropTargetImpl::~CxIDropTargetImpl() { ForgetData(); }

ULONG CxIDropTargetImpl::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT CxIDropTargetImpl::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(iid == IID_IUnknown) && !(iid == IID_IDropTarget)) return E_NOINTERFACE;
  *out = static_cast<IDropTarget*>(this);
  AddRef();
  return S_OK;
}

HRESULT CxIDropTargetImpl::Register(HWND window) {
  const HRESULT hr = RegisterDragDrop(window, this);
  if (SUCCEEDED(hr)) window_ = window;
  return hr;
}

void CxIDropTargetImpl::Revoke() {
  if (window_ && RegisteredDropTarget(window_) == this) RevokeDragDrop(window_);
  window_ = nullptr;
}

void CxIDropTargetImpl::AcceptFormat(CLIPFORMAT format) {
  if (FindClipFormat(accepted_.begin(), accepted_.end(), format) == accepted_.end())
    accepted_.push_back(format);
}

void CxIDropTargetImpl::ForgetData() {
  if (data_) data_->Release();
  data_ = nullptr;
}

CLIPFORMAT CxIDropTargetImpl::OfferedFormat(IDataObject* data) const {
  if (!data) return 0;
  for (CLIPFORMAT format : accepted_) {
    if (!Deliverable(format, data)) continue;
    FORMATETC wanted = GlobalFormat(format);
    if (data->QueryGetData(&wanted) == S_OK) return format;
  }
  return 0;
}

DWORD CxIDropTargetImpl::EffectFor(IDataObject* data, const DWORD* allowed) const {
  if (!allowed || !(*allowed & DROPEFFECT_COPY) || !OfferedFormat(data)) return DROPEFFECT_NONE;
  return DROPEFFECT_COPY;
}

HRESULT CxIDropTargetImpl::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  ForgetData();
  if (data) data->AddRef();
  data_ = data;
  // The source learns whether a drop here would take anything.
  if (effect) *effect = EffectFor(data_, effect);
  return S_OK;
}

HRESULT CxIDropTargetImpl::DragOver(DWORD, POINTL, DWORD* effect) {
  IEnumFORMATETC* formats = nullptr;
  if (!data_ || data_->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || !formats) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_FALSE;
  }
  formats->Release();
  if (effect) *effect = EffectFor(data_, effect);
  return S_OK;
}

HRESULT CxIDropTargetImpl::DragLeave() {
  ForgetData();
  return S_OK;
}

HRESULT CxIDropTargetImpl::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  IDataObject* source = data ? data : data_;
  bool handled = false;
  // "HTML Format" first, then the other accepted formats, until one is fetched and taken: a
  // format whose data cannot be had gives way to the next.
  for (size_t i = 0; source && receiver_ && !handled && i < accepted_.size(); ++i) {
    const CLIPFORMAT format = accepted_[i];
    if (!Deliverable(format, source)) continue;
    FORMATETC wanted = GlobalFormat(format);
    STGMEDIUM medium{};
    if (source->QueryGetData(&wanted) != S_OK || source->GetData(&wanted, &medium) != S_OK)
      continue;
    if (medium.tymed == TYMED_HGLOBAL) handled = receiver_->DropToControl(format, &medium);
    ReleaseStgMedium(&medium);
  }
  ForgetData();
  // A copy at most: the source must never delete what was dropped here.
  if (effect) *effect = handled ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return handled ? S_OK : E_INVALIDARG;
}

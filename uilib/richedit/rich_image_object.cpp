/*
 * Wraps an image control as an OLE object that can sit in the rich edit's text. Calls from the
 * text services go inward to the control's own IOleObject and IViewObject, while the control's
 * requests to repaint, hover or notify go outward to the owner or the advise sink. The object is
 * reference counted and holds references on the control, its interfaces, the site and the sink.
 * The owner is a plain pointer used even in the destructor, so it must outlive the object.
 */
#include "uilib/richedit/rich_image_object.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "uilib/richedit/rich_edit.h"

int ScreenPixelsPerInch(int index) {
  HDC dc = GetDC(nullptr);
  const int perInch = dc != nullptr ? GetDeviceCaps(dc, index) : 0;
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  // Without a screen DC or a usable value, 96 stands in, so callers get a positive number.
  return perInch > 0 ? perInch : 96;
}

namespace {

// Answered only by this class, so the rich edit finds its own pictures among the engine's
// objects.
constexpr IID kIidRichImageObject = {
    0x5c0f3a52, 0x8e1d, 0x4b7a, {0x9f, 0x43, 0x2d, 0x61, 0xa8, 0x0c, 0x7e, 0x19}};

}  // namespace

// The references QueryInterface gives on ole and view pass to the new object, whose destructor
// releases them. IOleObject is required; without IViewObject the picture still exists, but Draw
// answers E_FAIL.
CxRichImageObject* CxRichImageObject::Create(IActiveControl* control, CxRichEdit* owner) {
  if (control == nullptr) return nullptr;
  IOleObject* ole = nullptr;
  if (FAILED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))) ||
      ole == nullptr)
    return nullptr;
  IViewObject* view = nullptr;
  if (FAILED(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view))))
    view = nullptr;
  return new CxRichImageObject(control, ole, view, owner);
}

// A control found here carries a reference that the caller must release. It also works on a
// picture object, whose QueryInterface hands out the wrapped control.
IActiveControl* CxRichImageObject::QueryControl(IUnknown* object) {
  if (object == nullptr) return nullptr;
  IActiveControl* control = nullptr;
  if (FAILED(object->QueryInterface(IID_IActiveControl, reinterpret_cast<void**>(&control))))
    return nullptr;
  return control;
}

// The identifier is answered with this itself, so the cast back to the class is exact. The caller
// owns a reference on the result.
CxRichImageObject* CxRichImageObject::FromObject(IUnknown* object) {
  if (object == nullptr) return nullptr;
  CxRichImageObject* picture = nullptr;
  if (FAILED(object->QueryInterface(kIidRichImageObject, reinterpret_cast<void**>(&picture))))
    return nullptr;
  return picture;
}

void CxRichImageObject::ViewChanged() {
  // The index -1 stands for the whole content rather than one part of it.
  if (sink_ != nullptr) sink_->OnViewChange(DVASPECT_CONTENT, -1);
}

CxRichImageObject::CxRichImageObject(IActiveControl* control, IOleObject* ole, IViewObject* view,
                                     CxRichEdit* owner)
    : control_(control), ole_(ole), view_(view), owner_(owner) {
  // Only the control needs a new reference, since ole and view arrive with theirs.
  control_->AddRef();
  control_->SetRichEdit(this);
}

CxRichImageObject::~CxRichImageObject() {
  // The rich edit must not keep a hovered object that is gone, and the control must not call
  // back into this object while it goes.
  owner_->SetHoverObject(static_cast<IOleObject*>(this), false);
  control_->SetRichEdit(nullptr);
  if (site_ != nullptr) site_->Release();
  if (sink_ != nullptr) sink_->Release();
  if (view_ != nullptr) view_->Release();
  ole_->Release();
  control_->Release();
}

HRESULT CxRichImageObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown) {
    *out = static_cast<IOleObject*>(this);
  } else if (iid == kIidRichImageObject) {
    *out = this;
  } else if (iid == IID_IViewObject && view_ != nullptr) {
    *out = static_cast<IViewObject*>(this);
  } else if (iid == IID_IActiveControl) {
    // The reference is counted on the control because that is the object handed out. The early
    // return keeps the AddRef() below from counting this wrapper as well.
    control_->AddRef();
    *out = control_;
    return S_OK;
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

std::uint32_t CxRichImageObject::AddRef() { return ++refs_; }

std::uint32_t CxRichImageObject::Release() {
  // The count is copied first because refs_ no longer exists after the delete.
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT CxRichImageObject::SetClientSite(IOleClientSite* site) {
  // The new site is referenced before the old one is released, so setting the same site again
  // cannot drop its last reference. SetAdvise follows the same order.
  if (site != nullptr) site->AddRef();
  if (site_ != nullptr) site_->Release();
  site_ = site;
  return S_OK;
}

HRESULT CxRichImageObject::GetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  return ole_->GetExtent(aspect, size);
}

HRESULT CxRichImageObject::GetUserClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  return ole_->GetUserClassID(clsid);
}

HRESULT CxRichImageObject::Close(DWORD saveOption) {
  // The text services close a picture they take out of the text: it is under no mouse then.
  owner_->SetHoverObject(static_cast<IOleObject*>(this), false);
  return ole_->Close(saveOption);
}

HRESULT CxRichImageObject::Draw(DWORD aspect, LONG index, void*, DVTARGETDEVICE*, HDC, HDC drawDc,
                                const RECTL* bounds, const RECTL*, BOOL (*)(ULONG_PTR), ULONG_PTR) {
  if (view_ == nullptr) return E_FAIL;
  // Just the aspect, index, target DC and bounds reach the control; the continue callback is not
  // passed on, so it cannot interrupt the drawing.
  return view_->Draw(aspect, index, nullptr, nullptr, nullptr, drawDc, bounds, nullptr, nullptr, 0);
}

// There is room for one sink, and a new one replaces it; null ends the notifications. The aspect
// and flags are ignored, as ViewChanged reports the content aspect in any case.
HRESULT CxRichImageObject::SetAdvise(DWORD, DWORD, IAdviseSink* sink) {
  if (sink != nullptr) sink->AddRef();
  if (sink_ != nullptr) sink_->Release();
  sink_ = sink;
  return S_OK;
}

RECT CxRichImageObject::GetClientRect() { return owner_->GetClientRect(); }

bool CxRichImageObject::IsLayered() { return owner_->IsLayered(); }

bool CxRichImageObject::IsOwnerWindowVisible() { return owner_->IsShown(); }

void CxRichImageObject::InvalidateRect(const RECT& rect) {
  // The control's rect is relative to the text's client rectangle.
  const RECT client = owner_->GetClientRect();
  // With the client origin at 10, 20, a control rect of 0, 0, 50, 30 becomes 10, 20, 60, 50.
  owner_->InvalidateRect(CxRect(rect.left + client.left, rect.top + client.top,
                                rect.right + client.left, rect.bottom + client.top));
  ViewChanged();
}

void CxRichImageObject::SetHoverObject(IOleObject*, bool hover) {
  // The object passed in is ignored in favour of this wrapper, the same pointer that Close and the
  // destructor use to clear the hover.
  owner_->SetHoverObject(static_cast<IOleObject*>(this), hover);
}

void CxRichImageObject::OnTxNotify(DWORD code, void* data) {
  // The data pointer travels in wParam, and the owner's answer is dropped because this method
  // returns nothing.
  owner_->OnTxNotify(code, reinterpret_cast<WPARAM>(data), 0);
}

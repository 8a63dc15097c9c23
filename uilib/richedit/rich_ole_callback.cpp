#include "uilib/richedit/rich_ole_callback.h"

#include <string>

#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_image_object.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// The callback's own interface identifier, as the platform numbers it.
constexpr rtx::IID kIidRichEditOleCallback = {
    0x00020D03, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace

HRESULT CxRichOleCallBack::QueryInterface(rtx::REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!(iid == rtx::IID_IUnknown) && !(iid == kIidRichEditOleCallback)) return rtx::E_NOINTERFACE;
  AddRef();
  *out = static_cast<rtx::IRichEditOleCallback*>(this);
  return S_OK;
}

std::uint32_t CxRichOleCallBack::Release() {
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT CxRichOleCallBack::GetNewStorage(rtx::IStorage**) { return E_NOTIMPL; }

HRESULT CxRichOleCallBack::QueryInsertObject(rtx::CLSID*, rtx::IStorage*, LONG) {
  return host_ != nullptr ? host_->GetInsertObjectResult() : S_OK;
}

HRESULT CxRichOleCallBack::DeleteObject(rtx::IOleObject*) { return S_OK; }

HRESULT CxRichOleCallBack::QueryAcceptData(rtx::IDataObject*, UINT*, DWORD reco, BOOL really,
                                           void*) {
  if (reco != rtx::RECO_PASTE) return S_OK;
  // Asking whether a paste could be done must not paste.
  if (!really) return S_OK;
  if (owner_ != nullptr) owner_->Paste();
  return S_FALSE;
}

HRESULT CxRichOleCallBack::GetClipboardData(rtx::CHARRANGE*, DWORD, rtx::IDataObject** data) {
  if (data == nullptr) return E_POINTER;
  *data = nullptr;
  return E_NOTIMPL;
}

HRESULT CxRichOleCallBack::GetContextMenu(WORD seltype, rtx::IOleObject* object, rtx::CHARRANGE*,
                                          rtx::HMENU* menu) {
  if (menu != nullptr) *menu = nullptr;
  std::wstring tag;
  if ((seltype & rtx::SEL_OBJECT) != 0 && (seltype & rtx::SEL_MULTIOBJECT) == 0) {
    HeldRef<IActiveControl> control(CxRichImageObject::QueryControl(object));
    BSTR text = nullptr;
    if (control && SUCCEEDED(control->GetTag(&text)) && text != nullptr)
      tag.assign(text, SysStringLen(text));
    SysFreeString(text);
  }
  if (owner_ != nullptr)
    owner_->OnTxNotify(kRichNotifyContextMenu, reinterpret_cast<WPARAM>(&tag), 0);
  return S_OK;
}

rtx::IRichEditOleCallback* CxRichEdit::MakeOleCallBack() {
  return new CxRichOleCallBack(host_, this);
}

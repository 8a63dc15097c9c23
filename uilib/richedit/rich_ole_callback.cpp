/*
 * Passes the text services' questions about inserted objects, pasting, copying and the context
 * menu on to the owning rich edit or its host. A real paste runs the control's own paste, while a
 * copy or cut asks the control for its bytes and packs them into a fresh snapshot object. A
 * context-menu request hands back no menu and becomes a notification to the control instead. The
 * host and owner are plain pointers without a reference, checked for null before use.
 */
#include "uilib/richedit/rich_ole_callback.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_image_object.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// The callback's own interface identifier, as the platform numbers it.
constexpr IID kIidRichEditOleCallback = {
    0x00020D03, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The bytes of a medium the owner filled, which is emptied.
std::vector<uint8_t> TakeBytes(STGMEDIUM* medium) {
  // The bytes are copied out before ReleaseStgMedium frees the block. Another medium type or a
  // failed lock gives an empty vector, and the medium is still released.
  std::vector<uint8_t> bytes;
  if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal != nullptr) {
    const size_t size = GlobalSize(medium->hGlobal);
    if (const void* data = GlobalLock(medium->hGlobal)) {
      bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
      GlobalUnlock(medium->hGlobal);
    }
  }
  ReleaseStgMedium(medium);
  return bytes;
}

}  // namespace

HRESULT CxRichOleCallBack::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!(iid == IID_IUnknown) && !(iid == kIidRichEditOleCallback)) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<rtx::IRichEditOleCallback*>(this);
  return S_OK;
}

std::uint32_t CxRichOleCallBack::Release() {
  // The count goes into a local because refs_ no longer exists after the delete.
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT CxRichOleCallBack::GetNewStorage(IStorage**) { return E_NOTIMPL; }

HRESULT CxRichOleCallBack::QueryInsertObject(CLSID*, IStorage*, LONG) {
  return host_ != nullptr ? host_->GetInsertObjectResult() : S_OK;
}

HRESULT CxRichOleCallBack::DeleteObject(IOleObject*) { return S_OK; }

HRESULT CxRichOleCallBack::QueryAcceptData(IDataObject*, UINT*, DWORD reco, BOOL really, void*) {
  if (reco != rtx::RECO_PASTE) return S_OK;
  // Asking whether a paste could be done must not paste.
  if (!really) return S_OK;
  if (owner_ != nullptr) owner_->Paste();
  return S_FALSE;
}

HRESULT CxRichOleCallBack::GetClipboardData(rtx::CHARRANGE* range, DWORD reco, IDataObject** data) {
  if (data == nullptr) return E_POINTER;
  *data = nullptr;
  if (owner_ == nullptr || range == nullptr || (reco != rtx::RECO_COPY && reco != rtx::RECO_CUT))
    return E_NOTIMPL;
  // Each copy gets a data object of its own: nothing of an earlier copy stays in it, and the
  // clipboard may keep it as long as it likes.
  FormatBytes formats;
  for (const CLIPFORMAT format : {CF_UNICODETEXT, HtmlClipboardFormat()}) {
    STGMEDIUM medium;
    std::memset(&medium, 0, sizeof(medium));
    medium.tymed = TYMED_HGLOBAL;
    // A format the control cannot supply is skipped, so the snapshot may hold text without HTML.
    if (!owner_->GetDragAndDropData(format, &medium, *range)) continue;
    std::vector<uint8_t> bytes = TakeBytes(&medium);
    if (!bytes.empty()) formats.emplace_back(format, std::move(bytes));
  }
  if (FAILED(CreateDataSnapshot(std::move(formats), data)) || *data == nullptr)
    return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT CxRichOleCallBack::GetContextMenu(WORD seltype, IOleObject* object, rtx::CHARRANGE*,
                                          HMENU* menu) {
  if (menu != nullptr) *menu = nullptr;
  std::wstring tag;
  if ((seltype & rtx::SEL_OBJECT) != 0 && (seltype & rtx::SEL_MULTIOBJECT) == 0) {
    // Adopt takes over the reference QueryControl returned. A null object side or a failed GetTag
    // leaves the tag empty, and the notification is still sent.
    const auto control = ComRef<IActiveControl>::Adopt(CxRichImageObject::QueryControl(object));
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
  // The callback starts with a count of one, and that reference passes to the caller.
  return new CxRichOleCallBack(host_, this);
}

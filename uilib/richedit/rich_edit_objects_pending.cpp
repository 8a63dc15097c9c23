// Embedded images, copy and paste, the OLE callback and the bubble items of the rich edit, in
// their base form until they are built: nothing is inserted, copied or pasted and no bubble is
// made. Remove an entry here when its real definition lands.

#include "uilib/richedit/rich_edit.h"

StTextChangeGuard::StTextChangeGuard(CxRichEdit* owner, bool active)
    : active_(active), owner_(owner) {}
StTextChangeGuard::~StTextChangeGuard() = default;
StBubbleAppendGuard::StBubbleAppendGuard(CxRichEdit* owner, bool active, bool atSelection)
    : active_(active), atSelection_(atSelection), owner_(owner) {}
StBubbleAppendGuard::~StBubbleAppendGuard() = default;

RECT CxRichEdit::GetObjectRect(int, rtx::IOleObject*) { return RECT{}; }
void CxRichEdit::SetHoverObject(rtx::IUnknown* object, bool over) {
  if (object == nullptr) return;
  if (over) {
    hoverObject_ = object;
  } else if (hoverObject_ == object) {
    hoverObject_ = nullptr;
  }
}

CxRichEx* CxRichEdit::GetRichEx() { return nullptr; }
void CxRichEdit::SetItemsOwner(HWND, CxWndCore*) {}
rtx::IRichEditOleCallback* CxRichEdit::MakeOleCallBack() { return nullptr; }

// The rich edit's side of its bubble items: the guards its edits run inside and the items'
// life with the control.

#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_ex.h"

// Both guards note position and text length when constructed and compare with the new length when
// destroyed, so the edit must happen in between. An inactive guard leaves control and items alone.
StTextChangeGuard::StTextChangeGuard(CxRichEdit* owner, bool active)
    : active_(active && owner != nullptr), owner_(owner) {
  if (!active_) return;
  items_ = owner_->GetRichEx();
  owner_->GetSel(&selStart_, &selEnd_);
  oldLength_ = owner_->GetTextLength();
}

StTextChangeGuard::~StTextChangeGuard() {
  if (!active_) return;
  // Negative when the edit shortened the text: replacing selection 4 to 6 with five characters
  // gives 3, deleting it gives -2.
  items_->OnTextChanged(selStart_, selEnd_, owner_->GetTextLength() - oldLength_);
}

StBubbleAppendGuard::StBubbleAppendGuard(CxRichEdit* owner, bool active, bool atSelection)
    : active_(active && owner != nullptr), atSelection_(atSelection), owner_(owner) {
  if (!active_) return;
  items_ = owner_->GetRichEx();
  oldLength_ = owner_->GetTextLength();
  insertAt_ = oldLength_;
  if (atSelection_) {
    LONG end = 0;
    owner_->GetSel(&insertAt_, &end);
  }
}

StBubbleAppendGuard::~StBubbleAppendGuard() {
  if (!active_) return;
  // Taken before the line break goes in, so the bubble excludes it. Three characters typed at
  // caret 4 of 10 give 13 + (4 - 10) = 7.
  const int32_t end = owner_->GetTextLength() + (insertAt_ - oldLength_);
  owner_->InsertTextAt(end, L"\r\n", true);
  StBubbleItem item;
  item.start = insertAt_;
  item.end = end;
  items_->AddItem(item, atSelection_);
}

CxRichEx* CxRichEdit::GetRichEx() {
  if (!richEx_) {
    // The header only forward-declares CxRichEx, so the deleter is supplied here, where the type
    // is complete.
    richEx_ = std::unique_ptr<CxRichEx, void (*)(CxRichEx*)>(new CxRichEx(this),
                                                             [](CxRichEx* items) { delete items; });
  }
  return richEx_.get();
}

void CxRichEdit::SetItemsOwner(HWND window, CxWndCore* core) {
  if (richEx_) richEx_->SetItemsOwner(window, core);
}

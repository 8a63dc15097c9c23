// The rich edit's wrappers over its text services: each does nothing without text services and
// answers its neutral value.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/com_types.h"
#include "platform/text/text_document.h"
#include "uilib/base/text_convert.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/txt_win_host.h"

// The HRESULT of TxSendMessage is dropped and the answer comes back through result, which starts
// at 0. A message that sets no result therefore reads like missing services. Methods that must
// tell the two apart test GetTextServices() first, as SetSelection and InsertText do.
LRESULT CxRichEdit::SendTextMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  rtx::ITextServices* services = GetTextServices();
  if (services == nullptr) return 0;
  LRESULT result = 0;
  services->TxSendMessage(msg, wParam, lParam, &result);
  return result;
}

// Both pointers must be valid, since they are written without a test. Without services the range
// keeps its initial 0, 0, which callers see as an empty selection at the start.
void CxRichEdit::GetSel(LONG* start, LONG* end) {
  rtx::CHARRANGE range{0, 0};
  SendTextMessage(rtx::EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  *start = range.cpMin;
  *end = range.cpMax;
}

LRESULT CxRichEdit::SetSelection(const rtx::CHARRANGE& range) {
  // The answer here is -1 because 0 could also be a real answer to the message.
  if (GetTextServices() == nullptr) return -1;
  rtx::CHARRANGE copy = range;
  return SendTextMessage(rtx::EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&copy));
}

void CxRichEdit::SetSel(LONG first, LONG last) { SetSelection(rtx::CHARRANGE{first, last}); }

LONG CxRichEdit::CharFromPos(int x, int y) {
  POINTL point{x, y};
  return static_cast<LONG>(
      SendTextMessage(rtx::EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&point)));
}

POINT CxRichEdit::PosFromChar(LONG cp) {
  POINTL point{0, 0};
  // The rich edit form of this message takes the point in wParam and the character in lParam, the
  // reverse of what EM_CHARFROMPOS might suggest. The answer is written into point, so the
  // returned LRESULT is not used.
  SendTextMessage(rtx::EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), cp);
  return POINT{point.x, point.y};
}

LONG CxRichEdit::LineFromChar(LONG cp) {
  return static_cast<LONG>(SendTextMessage(rtx::EM_LINEFROMCHAR, static_cast<WPARAM>(cp), 0));
}

LONG CxRichEdit::LineIndex(LONG line) {
  return static_cast<LONG>(SendTextMessage(rtx::EM_LINEINDEX, static_cast<WPARAM>(line), 0));
}

// Takes a character position, not a line number: for the length of a line, pass the result of
// LineIndex, as CxRichEx::TextWidth does.
LONG CxRichEdit::LineLength(LONG cp) {
  return static_cast<LONG>(SendTextMessage(rtx::EM_LINELENGTH, static_cast<WPARAM>(cp), 0));
}

LONG CxRichEdit::GetFirstVisibleLine() {
  return static_cast<LONG>(SendTextMessage(rtx::EM_GETFIRSTVISIBLELINE, 0, 0));
}

LONG CxRichEdit::GetLineCount() {
  return static_cast<LONG>(SendTextMessage(rtx::EM_GETLINECOUNT, 0, 0));
}

LONG CxRichEdit::GetTextLength() {
  rtx::GETTEXTLENGTHEX request;
  // Counts characters rather than bytes, with a paragraph mark as one because no CR LF flag is
  // set. InsertText compares this count with the size of the stored form, so the two units must
  // stay the same.
  request.flags = rtx::GTL_NUMCHARS;
  request.codepage = rtx::CP_WIDE;
  return static_cast<LONG>(
      SendTextMessage(rtx::EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request), 0));
}

std::wstring CxRichEdit::GetSelText() {
  LONG start = 0;
  LONG end = 0;
  GetSel(&start, &end);
  if (start >= end) return std::wstring();
  // One element more than the selection, for the terminator the message writes: a selection from 3
  // to 8 needs 6.
  std::vector<wchar_t> buffer(static_cast<size_t>(end - start) + 1, L'\0');
  const LRESULT copied =
      SendTextMessage(rtx::EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
  // The reported count is held between 0 and the selection length, so a negative answer gives an
  // empty string and the terminator stays out of the text.
  std::wstring text(buffer.data(), std::min<size_t>(std::max<LRESULT>(copied, 0), end - start));
  // A selection that reads as a class identifier gets a space, so a paste elsewhere does not
  // take it for one.
  GUID guid;
  if (GuidFromText("{" + WideToUtf8(text) + "}", &guid)) text.push_back(L' ');
  return text;
}

void CxRichEdit::ReplaceSel(const std::wstring& text, bool canUndo) {
  if (GetTextServices() == nullptr) return;
  // Built before the edit and alive until the method returns, so its scope spans the whole
  // replacement.
  StTextChangeGuard guard(this, bubbleTracking_);
  const std::wstring kept = FilterText(text);
  // An empty string here removes the selection, which is how Delete works. The pointer goes into
  // kept, which must live until the message returns.
  SendTextMessage(rtx::EM_REPLACESEL, canUndo ? TRUE : FALSE,
                  reinterpret_cast<LPARAM>(kept.c_str()));
}

void CxRichEdit::InsertTextAt(LONG cp, const std::wstring& text, bool canUndo) {
  if (GetTextServices() == nullptr) return;
  // Collapsing the selection first makes ReplaceSel a pure insertion. The earlier selection is not
  // put back afterwards.
  SetSel(cp, cp);
  ReplaceSel(text, canUndo);
}

// The text goes in at a collapsed selection, so nothing selected is replaced: the room is the
// limit less the whole text. Both the room and what arrived are counted in the form the text
// services store (a CR LF is one paragraph mark), so the answer says whether everything the
// services were given went in.
bool CxRichEdit::InsertText(const std::wstring& text, bool canUndo, bool atSelection,
                            bool makeBubble) {
  if (GetTextServices() == nullptr) return false;
  StBubbleAppendGuard guard(this, bubbleTracking_ && makeBubble, atSelection);
  DWORD limit = 0;
  host_->TxGetMaxLength(&limit);
  const LONG before = GetTextLength();
  // A text already over the limit leaves no room rather than a negative one: limit 100 and length
  // 120 give 0.
  const LONG room = std::max<LONG>(static_cast<LONG>(limit) - before, 0);
  const std::wstring stored = rtx::StoredFormOf(FilterText(text));
  // With limit 10 and length 7 the room is 3, so of five stored characters the first three go in.
  // EN_MAXTEXT is then sent and the answer is false, although part of the text was inserted.
  const std::wstring cut = static_cast<LONG>(stored.size()) > room
                               ? stored.substr(0, static_cast<size_t>(room))
                               : stored;
  LONG position = before;
  if (atSelection) {
    LONG end = 0;
    // Only the start of the selection is used; InsertTextAt collapses to it, and the text that was
    // selected stays after the insertion.
    GetSel(&position, &end);
  }
  InsertTextAt(position, cut, canUndo);
  if (cut.size() < stored.size()) {
    SendNotify(EN_MAXTEXT, 0, 0);
    return false;
  }
  return GetTextLength() - before == static_cast<LONG>(cut.size());
}

LONG CxRichEdit::GetRoomLeft() {
  if (host_ == nullptr || GetTextServices() == nullptr) return 0;
  DWORD limit = 0;
  host_->TxGetMaxLength(&limit);
  LONG start = 0;
  LONG end = 0;
  GetSel(&start, &end);
  // Selected text counts as room because typing or pasting would replace it: limit 100, length 95
  // and 10 selected characters give 15. InsertText does not count it, since it replaces nothing.
  const LONG room = static_cast<LONG>(limit) - GetTextLength() + (end - start);
  return room < 1 ? 0 : room;
}

CxRect CxRichEdit::GetHostRect() {
  if (host_ == nullptr) return CxRect();
  return CxRect(*host_->GetClientRectRef(), true);
}

// The interface comes with a reference that the caller must release. Without services the answer
// stays null.
rtx::IRichEditOle* CxRichEdit::GetRichEditOle() {
  rtx::IRichEditOle* ole = nullptr;
  SendTextMessage(rtx::EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
  return ole;
}

// PaintItems calls this while it walks the item list, and the pointer belongs to that list.
void CxRichEdit::NotifyBubbleItem(StBubbleItem* item) {
  SendNotify(kRichNotifyBubblePainted, reinterpret_cast<WPARAM>(item), 0);
}

void CxRichEdit::Undo() { SendTextMessage(WM_UNDO, 0, 0); }

void CxRichEdit::Delete() { ReplaceSel(std::wstring(), false); }

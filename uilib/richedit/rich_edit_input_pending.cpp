// Keys, mouse, input method, focus and the context menu of the rich edit, in their base form
// until they are built: each answers as the control's base would. Remove an entry here when its
// real definition lands.

#include "uilib/richedit/rich_edit.h"

LRESULT CxRichEdit::FilterMessage(UINT, WPARAM, LPARAM, int*) { return 0; }
int CxRichEdit::OnTxNotify(UINT code, WPARAM data, LPARAM extra) {
  return SendNotify(code, data, extra);
}
LRESULT CxRichEdit::OnMenuNotify(UINT, WPARAM, LPARAM, bool&) { return 1; }
int CxRichEdit::OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnLButtonDown(wParam, lParam, handled);
}
int CxRichEdit::OnLButtonDblClk(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnLButtonDblClk(wParam, lParam, handled);
}
int CxRichEdit::OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnLButtonUp(wParam, lParam, handled);
}
int CxRichEdit::OnRButtonDown(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnRButtonDown(wParam, lParam, handled);
}
int CxRichEdit::OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnRButtonUp(wParam, lParam, handled);
}
int CxRichEdit::OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnMouseMove(wParam, lParam, handled);
}
int CxRichEdit::OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnMouseLeave(wParam, lParam, handled);
}
int CxRichEdit::OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnMouseHover(wParam, lParam, handled);
}
int CxRichEdit::OnSetCursor(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnSetCursor(wParam, lParam, handled);
}
void CxRichEdit::SetFocus() { CxAncestor::SetFocus(); }
void CxRichEdit::SetFocusFlag(bool on) { CxAncestor::SetFocusFlag(on); }
bool CxRichEdit::KillFocus() { return CxAncestor::KillFocus(); }
void CxRichEdit::SetVisible(bool visible) { CxAncestor::SetVisible(visible); }
void CxRichEdit::DisableIme(bool) {}

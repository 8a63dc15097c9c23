// Layout, painting, input and the off-screen surface of the rich edit, in their base form until
// they are built: each answers as the control's base would. Remove an entry here when its real
// definition lands.

#include "uilib/richedit/rich_edit.h"

// Both the result and *size are whatever the base paint gives.
int CxRichEdit::Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
                      CxSize* size) {
  return CxAncestor::Paint(graphics, paintRect, dirty, size);
}
int CxRichEdit::OnTimer(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnTimer(wParam, lParam, handled);
}
int CxRichEdit::OnMouseWheel(WPARAM wParam, LPARAM lParam, int* handled) {
  return CxAncestor::OnMouseWheel(wParam, lParam, handled);
}
void CxRichEdit::SetTextInset(const CxRect* rect, bool scale) {
  // A null rectangle keeps the present inset. The values are stored as given, since scale has no
  // effect here.
  if (rect != nullptr) textInset_ = *rect;
  (void)scale;
}
void CxRichEdit::SetRect(const CxRect* rect, bool scale) { CxAncestor::SetRect(rect, scale); }
int CxRichEdit::GetHeight() { return CxAncestor::GetHeight(); }
void CxRichEdit::SetNeedLayout(bool value, bool quiet) { CxAncestor::SetNeedLayout(value, quiet); }
void CxRichEdit::OnScrollChanged(uint32_t, uint32_t) {}
void CxRichEdit::ShowScrollBar(int, bool) {}
void CxRichEdit::EnableScrollBar(int, int) {}
// Answers 0 whatever range is asked for, and stores nothing.
int CxRichEdit::SetScrollRange(int, int, int) { return 0; }
void CxRichEdit::SetScrollPos(int, int) {}
// No caret is made: the bitmap and the size are ignored, and the answer tells whether caret_ is
// enabled.
bool CxRichEdit::CreateCaret(rtx::HBITMAP_CARET, int, int) { return caret_.enabled; }
// Reports success for showing and hiding alike, without touching caret_.
bool CxRichEdit::ShowCaret(bool) { return true; }
// The position is just recorded in caret_, with no range check and no drawing.
bool CxRichEdit::SetCaretPos(int x, int y) {
  caret_.x = x;
  caret_.y = y;
  return true;
}
// The edges come from the host, so without one they are those of a default CxRect. Picture objects
// add left and top of this rectangle to their own coordinates, so it must stay in the coordinates
// InvalidateRect expects.
RECT CxRichEdit::GetClientRect() {
  const CxRect rect = GetHostRect();
  return RECT{rect.left, rect.top, rect.right, rect.bottom};
}

// The last parameter is left unwritten, so a caller must set its flag before the call.
LRESULT CxRichEdit::FilterMessage(UINT, WPARAM, LPARAM, int*) { return 0; }
// Notifications from picture objects arrive here too, through CxRichImageObject::OnTxNotify, and
// leave by the same SendNotify as the control's own.
int CxRichEdit::OnTxNotify(UINT code, WPARAM data, LPARAM extra) {
  return SendNotify(code, data, extra);
}
// Answers 1 for any menu notification and leaves the bool reference as the caller set it.
LRESULT CxRichEdit::OnMenuNotify(UINT, WPARAM, LPARAM, bool&) { return 1; }
// This and the mouse handlers below hand the caller's handled pointer on unchanged, so the base
// decides what is written to it.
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
// The answer is the base's, so a refusal there reaches the caller unchanged.
bool CxRichEdit::KillFocus() { return CxAncestor::KillFocus(); }
void CxRichEdit::SetVisible(bool visible) { CxAncestor::SetVisible(visible); }

// Callers must be ready for null, which is the answer on each call.
CxRichSurface* CxRichEdit::GetSurface() { return nullptr; }
void CxRichEdit::ReleaseSurfaceResources() {}
void CxRichEdit::DisableIme(bool) {}

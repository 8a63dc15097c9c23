// Layout, scrolling, caret, painting and the off-screen surface of the rich edit, in their base
// form until they are built: each answers as the control's base would. Remove an entry here
// when its real definition lands.

#include "uilib/richedit/rich_edit.h"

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
  if (rect != nullptr) textInset_ = *rect;
  (void)scale;
}
void CxRichEdit::SetRect(const CxRect* rect, bool scale) { CxAncestor::SetRect(rect, scale); }
int CxRichEdit::GetHeight() { return CxAncestor::GetHeight(); }
void CxRichEdit::SetNeedLayout(bool value, bool quiet) { CxAncestor::SetNeedLayout(value, quiet); }
void CxRichEdit::OnScrollChanged(uint32_t, uint32_t) {}
void CxRichEdit::ShowScrollBar(int, bool) {}
void CxRichEdit::EnableScrollBar(int, int) {}
int CxRichEdit::SetScrollRange(int, int, int) { return 0; }
void CxRichEdit::SetScrollPos(int, int) {}
bool CxRichEdit::CreateCaret(rtx::HBITMAP_CARET, int, int) { return caret_.enabled; }
bool CxRichEdit::ShowCaret(bool) { return true; }
bool CxRichEdit::SetCaretPos(int x, int y) {
  caret_.x = x;
  caret_.y = y;
  return true;
}
RECT CxRichEdit::GetClientRect() {
  const CxRect rect = GetHostRect();
  return RECT{rect.left, rect.top, rect.right, rect.bottom};
}
CxRichSurface* CxRichEdit::GetSurface() { return nullptr; }
void CxRichEdit::ReleaseSurfaceResources() {}

// The rich edit's geometry: text rectangle, host rectangle, content height and layout requests.

#include "uilib/base/dpi.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_ex.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// Turns the control's rectangle into the one the text services lay out in, and keeps scroll bars
// and embedded objects in step with it. SetRect runs the whole chain: base class, host rectangle,
// objects, then scroll pages. UpdateHostRect is the shared step, also used when the inset changes.
// Layout requests take a separate path through SetNeedLayout and RefreshItems, and both do nothing
// while updates are suspended.
bool SameRect(const CxRect& a, const CxRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every edge is added to, so an inset that shrinks the right or bottom side must be negative: 200
// with -8 gives 192.
CxRect AddInset(CxRect rect, const CxRect& inset) {
  rect.left += inset.left;
  rect.top += inset.top;
  rect.right += inset.right;
  rect.bottom += inset.bottom;
  return rect;
}

}  // namespace

void CxRichEdit::SetTextInset(const CxRect* rect, bool scale) {
  if (rect == nullptr) return;
  if (scale) {
    textInset_ = CxRect(ScaleByDpi(rect->left), ScaleByDpi(rect->top), ScaleByDpi(rect->right),
                        ScaleByDpi(rect->bottom), true);
  } else {
    textInset_ = *rect;
  }
  // A control laid out already would keep the old inset until its next resize.
  UpdateHostRect();
}

// Visible scroll bars are not taken off here, unlike in UpdateHostRect.
CxRect CxRichEdit::GetTextRect() { return AddInset(*GetRect(), textInset_); }

RECT CxRichEdit::GetClientRect() {
  RECT rect = GetRect()->ToRect();
  if (host_ != nullptr) host_->CopyClientRect(&rect);
  return rect;
}

void CxRichEdit::UpdateHostRect() {
  rtx::ITextServices* services = GetTextServices();
  if (services == nullptr) return;
  CxRect rect = *GetRect();
  if (vScroll_.GetVisible()) rect.right -= vBarWidth_;
  if (hScroll_.GetVisible()) rect.bottom -= hBarHeight_;
  // The host must have the new rectangle before the services are told below that it changed.
  host_->MoveClientRect(AddInset(rect, textInset_).ToRect(), true);
  services->OnTxPropertyBitsChange(rtx::TXTBIT_VIEWINSETCHANGE, rtx::TXTBIT_VIEWINSETCHANGE);
  services->OnTxPropertyBitsChange(rtx::TXTBIT_CLIENTRECTCHANGE, rtx::TXTBIT_CLIENTRECTCHANGE);
}

void CxRichEdit::SetRect(const CxRect* rect, bool scale) {
  // A copy, since the base call below can change the rectangle GetRect points to.
  const CxRect before = *GetRect();
  CxAncestor::SetRect(rect, scale);
  const bool unchanged = SameRect(before, *GetRect());
  if ((unchanged && !NeedLayout()) || host_ == nullptr) return;
  UpdateHostRect();
  FitObjectsToWidth();
  StScrollInfo vertical;
  StScrollInfo horizontal;
  // Read after the host rectangle and objects are updated, so the pages match the new size.
  GetScrollInfo(&vertical, kScrollVertical);
  GetScrollInfo(&horizontal, kScrollHorizontal);
  vScroll_.SetPage(vertical.page);
  hScroll_.SetPage(horizontal.page);
  // Grown past the end of the text: the view would show empty space below it.
  if (vScroll_.GetVisible() && vertical.max > 0 &&
      vertical.max - vertical.page - vertical.pos < 0) {
    // For example, max 500, page 300 and position 250 give -50, so the view is sent to the end.
    ScrollToEndLater();
  }
}

int CxRichEdit::GetHeight() {
  const CxRect& rect = *GetRect();
  if (rect.IsEmpty()) return CxAncestor::GetHeight();
  rtx::ITextServices* services = GetTextServices();
  if (services == nullptr) return 0;
  const SIZEL extent{-1, -1};
  // The height is measured for the control's full width, without inset or bars.
  LONG width = rect.Width();
  LONG height = 0;
  if (FAILED(services->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr,
                                        rtx::TXTNS_FITTOCONTENT, &extent, &width, &height))) {
    return 0;
  }
  return static_cast<int>(height);
}

void CxRichEdit::SetNeedLayout(bool value, bool quiet) {
  if (IsUpdateSuspended()) return;
  CxInvalidateBatch batch(quiet ? nullptr : GetWndCore());
  CxAncestor::SetNeedLayout(value, quiet);
  if (NeedLayout()) RefreshItems(true, quiet);
}

void CxRichEdit::RefreshItems(bool show, bool noBatch) {
  if (IsUpdateSuspended()) return;
  vScroll_.SetNeedLayout(show, false);
  RelayoutObjects(noBatch);
  if (richEx_) richEx_->SetItemsNeedLayout(true, noBatch);
}

void CxRichEdit::ScrollToEndLater() {
  // A user dragging the bar keeps their position; otherwise only a flag is set and a repaint
  // requested.
  if (CxWndCore::IsCaptured(&vScroll_)) return;
  scrollToEndPending_ = true;
  Invalidate();
}

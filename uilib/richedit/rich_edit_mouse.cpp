// The rich edit's own mouse operations: image objects first, the vertical bar, and the touch
// tap that lands far from a line's text.

#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/mouse_point.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/touch_keyboard_show.h"

namespace {

// DispatchToObject's modes.
constexpr int kForward = 0;
constexpr int kNotify = 1;
constexpr int kHit = 2;
// A flag, not a fourth mode: DispatchToObject masks the mode with 3, so kHit | kCloseToolTip is 6
// and still reads as kHit, while the extra bit hides the tooltip when no picture is under the
// point.
constexpr int kCloseToolTip = 4;

constexpr WPARAM kTouchShowHandles = 1;
constexpr WPARAM kTouchDisableHandles = 2;

}  // namespace

int CxRichEdit::OnLButtonDown(WPARAM wParam, LPARAM lParam, int*) {
  const CxMsg message{WM_LBUTTONDOWN, wParam, lParam};
  // The corner test goes first: a corner hit, or a picture that takes the message itself, ends the
  // search before kRichNotifyImageDown is raised.
  bool taken = DispatchToObject(kHit, message, kRichNotifyImageActiveDown);
  if (!taken) taken = DispatchToObject(kNotify, message, kRichNotifyImageDown);
  if (!taken) taken = DispatchToObject(kNotify, message, kRichNotifyImageUp);
  if (CxWndCore::IsTouchInput() && IsFocused()) {
    ShowTouchKeyboard();
    touchKeyboardShown_ = true;
    if (host_ == nullptr) return 0;
    SendTextMessage(rtx::EM_SETTOUCHOPTIONS, kTouchDisableHandles, TRUE);
    SendTextMessage(rtx::EM_SETTOUCHOPTIONS, kTouchShowHandles, TRUE);
  }
  return taken ? 1 : 0;
}

int CxRichEdit::OnLButtonDblClk(WPARAM wParam, LPARAM lParam, int*) {
  return DispatchToObject(kNotify, CxMsg{WM_LBUTTONDBLCLK, wParam, lParam}, kRichNotifyImageDblClk)
             ? 1
             : 0;
}

int CxRichEdit::OnLButtonUp(WPARAM wParam, LPARAM lParam, int*) {
  // In notify mode DispatchToObject raises nothing for kRichNotifyImageUp; the call only hands the
  // release to the picture under the point.
  DispatchToObject(kNotify, CxMsg{WM_LBUTTONUP, wParam, lParam}, kRichNotifyImageUp);
  // The text services always see the release, or a selection drag would never end.
  return 0;
}

int CxRichEdit::OnRButtonDown(WPARAM wParam, LPARAM lParam, int*) {
  mouseInside_ = true;
  return DispatchToObject(kForward, CxMsg{WM_RBUTTONDOWN, wParam, lParam}, 0) ? 1 : 0;
}

int CxRichEdit::OnRButtonUp(WPARAM wParam, LPARAM lParam, int*) {
  mouseInside_ = true;
  return DispatchToObject(kForward, CxMsg{WM_RBUTTONUP, wParam, lParam}, 0) ? 1 : 0;
}

int CxRichEdit::OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) {
  const POINT point = PointOfLParam(lParam);
  const bool overBar = vScroll_.IsVisible() && vScroll_.GetRect()->ContainsPoint(point.x, point.y);
  // A bar being dragged keeps the moves even when the pointer slips off it, and a drag the control
  // has captured keeps them even across the bar.
  if ((!CxWndCore::IsCaptured(this) && overBar) || CxWndCore::IsCaptured(&vScroll_)) {
    vScroll_.OnMessage(WM_MOUSEMOVE, wParam, lParam, handled);
    if (handled != nullptr) *handled = 1;
    return 1;
  }
  mouseInside_ = true;
  // Code 0 keeps a corner hit from notifying the owner on each move. The call also sends
  // WM_MOUSELEAVE to the hovered picture once the pointer is off it.
  return DispatchToObject(kHit | kCloseToolTip, CxMsg{WM_MOUSEMOVE, wParam, lParam}, 0) ? 1 : 0;
}

int CxRichEdit::OnMouseHover(WPARAM wParam, LPARAM lParam, int*) {
  return DispatchToObject(kNotify, CxMsg{WM_MOUSEHOVER, wParam, lParam}, kRichNotifyImageHover) ? 1
                                                                                                : 0;
}

int CxRichEdit::OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) {
  CxAncestor::OnMouseLeave(wParam, lParam, handled);
  int ignored = 0;
  // The bar gets its own flag, so its answer cannot overwrite the caller's.
  vScroll_.OnMessage(WM_MOUSELEAVE, wParam, lParam, &ignored);
  mouseInside_ = false;
  return 1;
}

int CxRichEdit::OnSetCursor(WPARAM wParam, LPARAM lParam, int*) {
  return DispatchToObject(kHit, CxMsg{WM_SETCURSOR, wParam, lParam}, 0) ? 1 : 0;
}

bool CxRichEdit::AcceptTouchTap(UINT msg, WPARAM, LPARAM lParam) {
  if (!CxWndCore::IsTouchInput() || msg != WM_LBUTTONDOWN || !vScroll_.IsVisible()) return true;
  const POINT point = PointOfLParam(lParam);
  const LONG cp = CharFromPos(point.x, point.y);
  const LONG first = LineIndex(LineFromChar(cp));
  const LONG end = first + LineLength(first);
  // For a line at 10 with 5 characters, positions 11 to 14 pass at once; 10 and 15 are also what a
  // tap far to either side can resolve to, so those are measured.
  if (first < cp && cp < end) return true;
  const POINT start = PosFromChar(first);
  const POINT stop = PosFromChar(end);
  // Past a line break this is the next line's start, whose top serves as the tapped line's bottom
  // edge.
  const POINT below = PosFromChar(end + 1);
  const int margin = ScaleByDpi(20);
  const CxRect reach(start.x - margin, start.y - margin, stop.x + margin, below.y + margin);
  if (reach.ContainsPoint(point.x, point.y)) return true;
  // A tap well away from the line's text only moves the caret: no selection handles, no drag.
  SetSel(cp, cp);
  return false;
}

// How the rich edit routes its owner window's messages: to its vertical bar, its shortcuts, its
// own mouse operations, the input method's placement or on to the text services.

#include "platform/win/ime.h"
#include "platform/win/win.h"
#include "uilib/controls/control_text.h"
#include "uilib/controls/mouse_point.h"
#include "uilib/richedit/font_convert.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// Sorts each owner window message by a fixed order of claims: the vertical bar first, then a mouse
// capture held by the control, then the text area, shortcuts, the wheel, and last keys, input
// method and pointer messages. A branch that takes a message returns at once, so moving one
// changes who wins. The return value and *handled are separate answers and can differ. Apart from
// the bar's share and the wheel, nothing is taken without the focus.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

// The input method's composition messages lie above WM_UNICHAR, so they miss this range and reach
// their own branches in FilterMessage.
bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= rtx::WM_UNICHAR; }

bool IsPointerMessage(UINT msg) {
  return msg >= rtx::WM_POINTERFIRST && msg <= rtx::WM_POINTERLAST;
}

}  // namespace

LRESULT CxRichEdit::FilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  if (!IsVisible() || !IsEnabled()) return 0;
  const bool mouse = IsMouseMessage(msg);
  const bool wheel = msg == WM_MOUSEWHEEL;
  // Either wheel carries a screen point; every hit test below wants the window's client point.
  const bool anyWheel = wheel || msg == WM_MOUSEHWHEEL;
  // For messages other than mouse ones lParam is no position, so every decision below that uses
  // this point also tests for a mouse message.
  POINT point = PointOfLParam(lParam);
  if (anyWheel) ScreenToClient(GetOwnerHwnd(), &point);
  const bool overBar = vScroll_.IsVisible() && vScroll_.GetRect()->ContainsPoint(point.x, point.y);
  const bool barCaptured = CxWndCore::IsCaptured(&vScroll_);
  // While the bar holds the capture it gets every message, keys included, wherever the pointer is.
  if ((!CxWndCore::IsCaptured(this) && mouse && !anyWheel && overBar) || barCaptured) {
    vScroll_.OnMessage(msg, wParam, lParam, handled);
    *handled = 1;
    return 1;
  }
  // The bar gets no moves once the pointer is off it, so it is told of the leave here; its answer
  // is dropped because the move itself still has to be routed.
  if (msg == WM_MOUSEMOVE && vScroll_.IsVisible() && !overBar) {
    int ignored = 0;
    vScroll_.OnMessage(WM_MOUSELEAVE, wParam, lParam, &ignored);
  }
  if (!IsVisible() || !IsEnabled()) return 0;
  if (!IsFocused() && !wheel) return 0;
  if (CxWndCore::IsCaptured(this) && mouse) {
    const bool leftUp = (wParam & MK_LBUTTON) == 0;
    // The second test ends a capture whose button-up never arrived: the pointer is outside and the
    // left button is no longer down.
    if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP ||
        (!GetRect()->ContainsPoint(point.x, point.y) && leftUp)) {
      CxWndCore::ReleaseCapture(this);
    }
    PassMouseOn(msg, wParam, lParam, handled);
    *handled = 1;
    return 1;
  }
  const CxRect text = GetTextRect();
  const bool inText = text.ContainsPoint(point.x, point.y);
  // WM_SETCURSOR carries no point, so mouseInside_ decides for it.
  if ((mouse && !anyWheel && inText) || (mouseInside_ && msg == WM_SETCURSOR)) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN) {
      CxWndCore::SetCapture(this);
    }
    PassMouseOn(msg, wParam, lParam, handled);
    *handled = msg == WM_MOUSEMOVE ? 0 : 1;
    return 1;
  }
  if (mouse && !inText) return 0;
  LRESULT result = 0;
  const int shortcut = HandleShortcutKey(msg, wParam, lParam);
  *handled = shortcut;
  if (shortcut != 0) return 1;
  if (wheel) result = OnMouseWheel(wParam, lParam, handled);
  if (!IsFocused()) return result;
  rtx::ITextServices* services = GetTextServices();
  if (IsKeyMessage(msg)) {
    // A key the input method took: its window may open without reporting a composition.
    if (msg == WM_KEYDOWN && wParam == VK_PROCESSKEY) PlaceCandidateWindow();
    // Stays S_FALSE when the filter takes the key, so the result and *handled are then 0 although
    // the text services never saw it.
    HRESULT sent = S_FALSE;
    if (FilterKeyMessage(msg, wParam, lParam) == 0 && services != nullptr) {
      LRESULT ignored = 0;
      sent = services->TxSendMessage(msg, wParam, lParam, &ignored);
    }
    if (keyHook_ != nullptr) keyHook_->PostKeyMessage(this, CxMsg{msg, wParam, lParam});
    result = sent == S_OK ? 1 : 0;
    *handled = static_cast<int>(result);
  } else if (msg == WM_IME_STARTCOMPOSITION) {
    PlaceCandidateWindow();
    result = 1;
  } else if (msg == WM_IME_COMPOSITION) {
    PlaceCompositionWindow();
  } else if (IsPointerMessage(msg) && services != nullptr) {
    LRESULT ignored = 0;
    services->TxSendMessage(msg, wParam, lParam, &ignored);
  }
  return result;
}

// The base class goes first, and a nonzero answer from it keeps the message from the text host.
void CxRichEdit::PassMouseOn(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  if (CxAncestor::OnMessage(msg, wParam, lParam, handled) != 0) return;
  if (host_ != nullptr && AcceptTouchTap(msg, wParam, lParam)) {
    host_->HandleMessage(msg, wParam, lParam);
  }
}

void CxRichEdit::PlaceCandidateWindow() {
  const HWND window = GetOwnerHwnd();
  const HIMC context = ImmGetContext(window);
  if (context == nullptr) return;
  CANDIDATEFORM form;
  form.dwStyle = CFS_FORCE_POSITION;
  // Just below the caret: y 40 with height 16 gives 56.
  form.ptCurrentPos = POINT{caret_.x, caret_.y + caret_.height};
  ImmSetCandidateWindow(context, &form);
  ImmReleaseContext(window, context);
}

void CxRichEdit::PlaceCompositionWindow() {
  const HWND window = GetOwnerHwnd();
  const HIMC context = ImmGetContext(window);
  if (context == nullptr) return;
  int dx = 0;
  int dy = 0;
  if (IsRichText()) {
    // Centre the composition on the caret's line, measured in the default font.
    rtx::CHARFORMATW format;
    GetDefaultCharFormat(&format);
    LOGFONTW font{};
    CharFormatToLogFont(format, &font);
    dx = caret_.width;
    dy = (caret_.height - MeasureTextSize(window, L"Km", font).cy) / 2;
  }
  COMPOSITIONFORM form;
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = POINT{caret_.x + dx, caret_.y + dy};
  ImmSetCompositionWindow(context, &form);
  ImmReleaseContext(window, context);
}

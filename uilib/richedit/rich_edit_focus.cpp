// The rich edit gaining and losing the focus: input method, caret blink, touch keyboard and the
// text services' activation.

#include "platform/win/ime.h"
#include "platform/win/win.h"
#include "uilib/base/control_timer.h"
#include "uilib/windows/touch_keyboard.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/touch_keyboard_show.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// Drops a composition under way in the window's input method.
void CancelComposition(HWND window) {
  const HIMC context = ImmGetContext(window);
  if (context == nullptr) return;
  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  ImmReleaseContext(window, context);
}

}  // namespace

void CxRichEdit::SetFocus() {
  if (host_ == nullptr || IsFocused()) return;
  CxInvalidateBatch batch(GetWndCore());
  CxAncestor::SetFocus();
  // The input method draws its composition in its own window and font: nothing to set there.
  if (imeAllowed_) {
    CancelComposition(GetOwnerHwnd());
  } else {
    DisableIme(true);
  }
  if (CxWndCore::IsTouchInput()) {
    ShowTouchKeyboard();
    touchKeyboardShown_ = true;
  }
  if (caret_.enabled) {
    caret_.timerId =
        static_cast<uint32_t>(AddControlTimer(this, caret_.timerId, kRichCaretBlinkInterval));
  }
  // The control timer's first pass comes at once and flips the blink phase: a caret shown now
  // would vanish at that pass for a whole interval, so that pass is the one to show it.
  caret_.visible = !caret_.enabled || caret_.timerId == 0;
  host_->ActivateInPlace(*host_->GetClientRectRef());
  if (rtx::ITextServices* services = GetTextServices()) services->OnTxUIActivate();
  host_->TxSetFocus();
  SendTextMessage(WM_SETFOCUS, 0, 0);
  ShowCaret(true);
}

void CxRichEdit::SetFocusFlag(bool on) {
  if (on) {
    SetFocus();
  } else {
    KillFocus();
  }
}

bool CxRichEdit::KillFocus() {
  // The control keeps the focus while its context menu is open.
  if (host_ == nullptr || !IsFocused() || contextMenu_.GetState() != 0 ||
      contextMenu_.GetMenuWindow() != nullptr) {
    return IsFocused();
  }
  CxInvalidateBatch batch(GetWndCore());
  CxAncestor::KillFocus();
  if (!imeAllowed_) {
    if (savedImeContext_ != nullptr) DisableIme(false);
  } else {
    CancelComposition(GetOwnerHwnd());
    if (CxWndCore::IsTouchInput()) {
      HideTouchKeyboard(false);
      touchKeyboardShown_ = false;
    }
  }
  RemoveControlTimer(this);
  caret_.visible = false;
  SendTextMessage(WM_KILLFOCUS, 0, 0);
  ShowCaret(false);
  return IsFocused();
}

void CxRichEdit::SetVisible(bool visible) {
  CxAncestor::SetVisible(visible);
  if (CxWndCore::IsTouchInput() && touchKeyboardShown_) {
    touchKeyboardShown_ = false;
    HideTouchKeyboard(false);
  }
}

void CxRichEdit::DisableIme(bool on) {
  const HWND window = GetOwnerHwnd();
  if (on) {
    const HIMC context = ImmGetContext(window);
    if (context == nullptr) return;
    savedImeContext_ = context;
    ImmAssociateContext(window, nullptr);
    ImmReleaseContext(window, context);
  } else if (savedImeContext_ != nullptr) {
    ImmAssociateContext(window, static_cast<HIMC>(savedImeContext_));
    savedImeContext_ = nullptr;
  }
}

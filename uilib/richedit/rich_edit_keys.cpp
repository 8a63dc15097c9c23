// The rich edit's keyboard shortcuts, key notifications and character filter.

#include "platform/win/win.h"
#include "uilib/richedit/rich_edit.h"

namespace {

bool Held(WPARAM key) { return (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0; }

bool IsKeyDownOrUp(UINT msg) {
  return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYUP;
}

}  // namespace

int CxRichEdit::HandleShortcutKey(UINT msg, WPARAM wParam, LPARAM) {
  if (!IsFocused()) return 0;
  const bool ctrlKey = msg == WM_KEYDOWN && Held(VK_CONTROL);
  // Shift+Delete and Ctrl+Insert are cut and copy too: the control does them, not the text
  // services, so every key gives what Ctrl+X and Ctrl+C give.
  const bool shiftDelete = msg == WM_KEYDOWN && wParam == VK_DELETE && Held(VK_SHIFT);
  if ((ctrlKey && wParam == 'Z') || msg == WM_UNDO) {
    Undo();
    return 1;
  }
  if ((ctrlKey && wParam == 'X') || shiftDelete || msg == WM_CUT) {
    Cut();
    return 1;
  }
  if ((ctrlKey && wParam == 'V') || msg == WM_PASTE) {
    Paste();
    return 1;
  }
  if ((ctrlKey && (wParam == 'C' || wParam == VK_INSERT)) || msg == WM_COPY) {
    // Copying an empty selection would only wipe what the clipboard holds.
    LONG start = 0;
    LONG end = 0;
    GetSel(&start, &end);
    if (start != end) Copy();
    return 1;
  }
  if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
    const WPARAM modifier = Held(VK_CONTROL) ? VK_CONTROL : Held(VK_SHIFT) ? VK_SHIFT : 0;
    return SendNotify(kRichNotifyEnterKey, modifier, VK_RETURN);
  }
  // The press and the release of S each ask.
  if (IsKeyDownOrUp(msg) && wParam == 'S' && Held(VK_MENU)) {
    return SendNotify(kRichNotifyEnterKey, 'S', VK_MENU);
  }
  return 0;
}

int CxRichEdit::FilterKeyMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The whole code point: committed text outside the first plane is one character here.
  // Control characters too: a filter that refuses them hears of each (Backspace's included).
  if (msg == WM_CHAR && !IsCharAllowed(static_cast<wchar_t>(wParam))) {
    SendNotify(kRichNotifyCharRefused, wParam, 0);
    return 1;
  }
  if (keyHook_ == nullptr) return 0;
  return keyHook_->PreKeyMessage(this, CxMsg{msg, wParam, lParam});
}

// The rich edit's keyboard shortcuts, key notifications and character filter.

#include "platform/win/win.h"
#include "uilib/richedit/rich_edit.h"

namespace {

bool Held(WPARAM key) { return (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0; }

bool IsKeyDown(UINT msg) { return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN; }

// Control characters other than Tab come as WM_CHAR after their key (Backspace, Enter,
// Escape...), but type nothing: the text services act on the key itself.
bool TypesText(WPARAM ch) { return (ch >= 0x20 && ch != 0x7F) || ch == '\t'; }

}  // namespace

int CxRichEdit::HandleShortcutKey(UINT msg, WPARAM wParam, LPARAM) {
  if (!IsFocused()) return 0;
  const bool ctrlKey = msg == WM_KEYDOWN && Held(VK_CONTROL);
  if ((ctrlKey && wParam == 'Z') || msg == WM_UNDO) {
    Undo();
    return 1;
  }
  if ((ctrlKey && wParam == 'X') || msg == WM_CUT) {
    Cut();
    return 1;
  }
  if ((ctrlKey && wParam == 'V') || msg == WM_PASTE) {
    Paste();
    return 1;
  }
  if ((ctrlKey && wParam == 'C') || msg == WM_COPY) {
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
  // Once a press: the release of S and other messages carrying 83 are no second request.
  if (IsKeyDown(msg) && wParam == 'S' && Held(VK_MENU)) {
    return SendNotify(kRichNotifyEnterKey, 'S', VK_MENU);
  }
  return 0;
}

int CxRichEdit::FilterKeyMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The whole code point: committed text outside the first plane is one character here.
  if (msg == WM_CHAR && TypesText(wParam) && !IsCharAllowed(static_cast<wchar_t>(wParam))) {
    SendNotify(kRichNotifyCharRefused, wParam, 0);
    return 1;
  }
  if (keyHook_ == nullptr) return 0;
  return keyHook_->PreKeyMessage(this, CxMsg{msg, wParam, lParam});
}

// The dialog manager: the built-in template, dialog windows, modal loops and the thread's
// pre-translation hook.

#include "platform/win/dialog.h"

#include "platform/win/host_window.h"
#include "platform/win/host_window_record.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/monitors.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_input.h"

namespace {

// Dialog units to pixels with fixed base units (6 x 13 px at 96 DPI), rounded.
int DluToX(int units) {
  // Adding half the divisor rounds to the nearest pixel for non-negative units. At 96 DPI, 159
  // units give (91584 + 192) / 384 = 239.
  const int base = 6 * GetHostScreenDpi();
  return (units * base + 2 * 96) / (4 * 96);
}
int DluToY(int units) {
  const int base = 13 * GetHostScreenDpi();
  return (units * base + 4 * 96) / (8 * 96);
}

bool IsTemplate531(LPCWSTR name) {
  // Tells a number packed into the pointer from the address of a name; names given as strings are
  // refused.
  return name != nullptr && IS_INTRESOURCE(name) &&
         reinterpret_cast<std::uintptr_t>(name) == kDialogTemplateAddress;
}

thread_local PreTranslateHook t_hook;

// The answers a dialog procedure gives in its return value instead of DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
         message == WM_CHARTOITEM || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

// The state and procedure are attached after the dialog window exists but before its EDIT is made
// and WM_INITDIALOG is sent. Messages sent while CreateWindowExW makes the dialog therefore don't
// reach the procedure, while those caused by the EDIT can.
HWND CreateTemplateDialog(LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param,
                          bool modal) {
  if (!IsTemplate531(templateName)) return nullptr;
  const DWORD style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
  RECT place{0, 0, 0, 0};
  if (owner != nullptr) GetWindowRect(owner, &place);
  const HWND dialog = CreateWindowExW(0, kDialogClassName, L"", style, place.left, place.top,
                                      DluToX(159), DluToY(87), owner, nullptr, nullptr, nullptr);
  std::shared_ptr<HostWindow> host = HostWindow::Local(dialog);
  if (!host) return nullptr;
  host->dialog_ = std::make_unique<DialogState>();
  host->dialog_->proc = proc;
  host->dialog_->modal = modal;
  const HWND edit = CreateWindowExW(
      WS_EX_TRANSPARENT, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL | WS_DISABLED, DluToX(13),
      DluToY(32), DluToX(128), DluToY(12), dialog,
      reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kDialogTemplateEditId)), nullptr, nullptr);
  if (edit == nullptr) {
    DestroyWindow(dialog);
    return nullptr;
  }
  SendMessage(dialog, WM_INITDIALOG, 0, param);
  // The procedure may have destroyed the dialog during WM_INITDIALOG, so the handle is tested
  // before it is handed out.
  return IsWindow(dialog) ? dialog : nullptr;
}

}  // namespace

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (host && host->dialog_ && host->dialog_->proc != nullptr) {
    // Clears what an earlier message left, so a procedure that answers TRUE without setting a
    // result returns 0.
    host->dialog_->msg_result.store(0);
    const INT_PTR handled = host->dialog_->proc(hwnd, message, wParam, lParam);
    if (handled) {
      if (AnswersDirectly(message)) return handled;
      // Looked up afresh because the procedure may have destroyed the window; the answer is then
      // 0.
      std::shared_ptr<HostWindow> still = HostWindow::Local(hwnd);
      return still && still->dialog_ ? still->dialog_->msg_result.load() : 0;
    }
    // A declined message gets default handling only if the window survived the procedure.
    if (!IsWindow(hwnd)) return 0;
  }
  return DefDlgProcW(hwnd, message, wParam, lParam);
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(dialog);
  if (!host) return 0;
  switch (message) {
    case WM_CLOSE:
      // Posted, not sent, so the cancel command runs as a message of its own after this one
      // returns.
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
        PostMessage(dialog, WM_COMMAND, wParam == VK_ESCAPE ? IDCANCEL : IDOK, 0);
      }
      // Other keys stop here as well and never reach DefaultProc.
      return 0;
    case WM_ACTIVATE:
      if (host->dialog_) {
        if (LOWORD(wParam) == WA_INACTIVE) {
          const HWND focus = GetFocus();
          // Only focus inside the dialog is remembered; focus elsewhere clears the note.
          host->dialog_->saved_focus = IsChild(dialog, focus) ? focus : nullptr;
          return 0;
        }
        const HWND saved = host->dialog_->saved_focus;
        // The remembered child may since have been destroyed, hidden or disabled; default
        // activation then takes over.
        if (saved != nullptr && IsChild(dialog, saved) && IsWindowVisible(saved) &&
            IsWindowEnabled(saved)) {
          SetFocus(saved);
          return 0;
        }
      }
      return host->DefaultProc(message, wParam, lParam);
    case WM_GETDLGCODE:
      return 0;
    default:
      return host->DefaultProc(message, wParam, lParam);
  }
}

INT_PTR DialogBoxParamW(HINSTANCE, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  const HWND dialog = CreateTemplateDialog(templateName, owner, proc, param, true);
  std::shared_ptr<HostWindow> host = HostWindow::Local(dialog);
  if (!host) return -1;
  // Only the owner stops taking input; every other window of the program keeps working.
  std::shared_ptr<HostWindow> owner_host = HostWindow::Local(owner);
  const HWND owner_top = owner_host ? owner_host->TopLevel() : nullptr;
  // The procedure may already have called EndDialog during WM_INITDIALOG, in which case the owner
  // is not disabled and the dialog is not shown. An owner that was disabled beforehand isn't
  // recorded, so it stays disabled afterwards.
  if (!host->dialog_->ended && owner_top != nullptr && IsWindowEnabled(owner_top)) {
    EnableWindow(owner_top, FALSE);
    host->dialog_->disabled_owner = owner_top;
  }
  if (!host->dialog_->ended) ShowWindow(dialog, SW_SHOW);
  RunModalLoop([&] { return !IsWindow(dialog) || host->dialog_->ended; });
  // The loop also stops when the window is destroyed or WM_QUIT arrives; without EndDialog the
  // result is 0.
  const INT_PTR result = host->dialog_->ended ? host->dialog_->end_result : 0;
  if (host->dialog_->disabled_owner != nullptr) {
    EnableWindow(host->dialog_->disabled_owner, TRUE);
    if (IsWindowVisible(host->dialog_->disabled_owner)) {
      SetActiveWindow(host->dialog_->disabled_owner);
    }
    host->dialog_->disabled_owner = nullptr;
  }
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

HWND CreateDialogParamW(HINSTANCE, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateTemplateDialog(templateName, owner, proc, param, false);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(dialog);
  if (!host || !host->dialog_) return FALSE;
  if (host->dialog_->modal) {
    host->dialog_->ended = true;
    host->dialog_->end_result = result;
    // The owner comes back before the dialog goes, so activation can return to it.
    if (host->dialog_->disabled_owner != nullptr) {
      // disabled_owner stays set on purpose, since DialogBoxParamW still needs it to activate the
      // owner once the loop has ended.
      EnableWindow(host->dialog_->disabled_owner, TRUE);
    }
    // Carries no meaning itself, but gives the modal loop a message to take, so it goes round and
    // sees `ended`.
    PostMessage(dialog, WM_NULL, 0, 0);
  }
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(dialog);
  if (!host) return nullptr;
  // Searches direct children only; with duplicate ids the first in the list wins.
  for (HWND child : host->children_) {
    if (GetDlgCtrlID(child) == id) return child;
  }
  return nullptr;
}

BOOL SetDialogDpiChangeBehavior(HWND dialog, DWORD, DWORD) {
  return HostWindow::Local(dialog) ? TRUE : FALSE;
}

void SetPreTranslateHook(PreTranslateHook hook) { t_hook = std::move(hook); }

BOOL RunPreTranslateHook(MSG* msg) { return t_hook && msg != nullptr ? t_hook(msg) : FALSE; }

BOOL RunModalLoop(const std::function<bool()>& done) {
  MessageQueue& queue = MessageQueue::Current();
  queue.EnterLoop();
  BOOL ended_normally = TRUE;
  while (!done()) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // PeekMessage has already removed the quit, so it is posted again; otherwise the outer
        // loop would never see it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        ended_normally = FALSE;
        break;
      }
      // A message the hook consumed is neither translated nor dispatched.
      if (!RunPreTranslateHook(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    // Taking messages can itself run handlers that end the loop, so the condition is tested once
    // more before the thread blocks.
    if (done()) break;
    queue.BlockOnce();
  }
  // The quit path leaves by break, not return, so that EnterLoop is balanced here.
  queue.LeaveLoop();
  return ended_normally;
}

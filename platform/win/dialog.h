#pragma once

// The dialog manager: dialogs made from the program's one built-in template, modal loops, and
// the EDIT child. UI thread only.
//
// Template 531 (MAKEINTRESOURCEW(kDialogTemplateAddress)): a WS_POPUP | WS_SYSMENU |
// DS_SETFONT | DS_FIXEDSYS dialog of 159 x 87 dialog units (base units 6 x 13 px at 96 DPI,
// scaled by the host DPI / 96: 239 x 141 px at 96 DPI), holding one EDIT, id 1004, at (13, 32)
// size 128 x 12 units, WS_CHILD | ES_AUTOHSCROLL, hidden and disabled, WS_EX_TRANSPARENT.
//
// The EDIT is a real single-line text field inside the dialog's window: it takes keys and input
// method text while it has the focus, and sends its parent WM_COMMAND(MAKEWPARAM(id, EN_CHANGE),
// edit) on every change of its text (synchronously from SetWindowTextW too), EN_SETFOCUS /
// EN_KILLFOCUS as it gains and loses focus, and WM_CTLCOLOREDIT(hdc, edit) before it paints
// (the text colour, background mode and background colour set on that DC are used; the brush
// answered is not).
// It takes WM_SETFONT (an HFONT of platform/gfx), WM_SETTEXT/WM_GETTEXT, EM_SETSEL, EM_GETSEL,
// EM_LIMITTEXT, and answers WM_MOUSEWHEEL itself (never hands it to its parent).

#include <functional>

#include "platform/win/input_constants.h"
#include "platform/win/win_types.h"

inline constexpr int kDialogTemplateAddress = 531;
inline constexpr int kDialogTemplateEditId = 1004;

// Modal: makes the dialog (owner = `owner`, may be null), sends WM_INITDIALOG(edit-or-focus,
// param) to `proc` (the dialog procedure; the window procedure behind it is the dialog manager's
// DefDlgProc, and a subclass installed meanwhile is kept), disables the owner only, shows the
// dialog, then runs the modal loop (RunModalLoop) until EndDialog. Then the owner is enabled
// and activated again, the dialog destroyed, and EndDialog's result answered. -1 when the
// template is unknown or the window cannot be made; when WM_QUIT arrives the loop ends, the
// quit is posted again for the outer loop and the answer is 0 unless EndDialog was called.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
// Modeless: the same dialog without the loop; shown when the template has WS_VISIBLE (531 has
// not). Null on failure.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
// Ends a modal dialog with `result` once the current message has been handled (the dialog is
// hidden at once). On a modeless dialog it only hides it. FALSE when hwnd is not a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The child of `dialog` with that id, null when none.
HWND GetDlgItem(HWND dialog, int id);
// Default processing of dialog windows (what the dialog manager's window procedure does when the
// dialog procedure answers FALSE): WM_CLOSE -> WM_COMMAND(IDCANCEL); Esc / Enter keys ->
// WM_COMMAND(IDCANCEL / IDOK), otherwise as DefWindowProc.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Kept for the platform's call; X11 sends no DPI changes, so there is nothing to disable.
BOOL SetDialogDpiChangeBehavior(HWND dialog, DWORD mask, DWORD values);

// The thread's pre-translation hook: every message a modal loop takes (thread messages
// included, which have no window to go to) is offered to it first; TRUE means it consumed the
// message. The application's main loop calls the same hook. Calling thread; null removes it.
using PreTranslateHook = std::function<BOOL(MSG*)>;
void SetPreTranslateHook(PreTranslateHook hook);
// Calls the thread's hook; FALSE when there is none.
BOOL RunPreTranslateHook(MSG* msg);

// Runs GetMessage / hook / TranslateMessage / DispatchMessage on the calling thread until
// done() answers true (checked after each message and after each turn of the GLib context), so
// timers, posted messages, cross-thread sends and GTK all keep running. Answers FALSE when
// WM_QUIT ended it (the quit is posted again for the outer loop), TRUE otherwise.
BOOL RunModalLoop(const std::function<bool()>& done);

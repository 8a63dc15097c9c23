#pragma once

#include "platform/win/win_types.h"

// The window-class layer of the library's windows: one class per window implementation
// (registered as "ATL:%p" with CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS and the arrow cursor),
// the object bound to its handle from the first message on, the message map called for every
// message, and default processing with notification reflection for what the map leaves.
// UI thread only.
class CxWindowImpl {
 public:
  CxWindowImpl() = default;
  virtual ~CxWindowImpl();
  CxWindowImpl(const CxWindowImpl&) = delete;
  CxWindowImpl& operator=(const CxWindowImpl&) = delete;

  // The map: true when an entry handled the message, result then holds its answer. Map 1 is
  // the OLE container site's, which no window of ours fills.
  virtual bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result, DWORD mapId) = 0;
  // After WM_NCDESTROY; the handle is already cleared.
  virtual void OnFinalMessage(HWND /*hwnd*/) {}

  // Takes over an existing window: its messages come to this object's map first, what the map
  // leaves goes to the window's own procedure. False when the object already has a window or
  // hwnd is none.
  bool SubclassWindow(HWND hwnd);
  // Gives the window its own procedure back; the handle is returned.
  HWND UnsubclassWindow();

  // Creates the window; style 0 takes the implementation's default style. Null on failure.
  HWND Create(HWND parent, const RECT& rect, const wchar_t* title, DWORD style, DWORD exStyle,
              UINT_PTR menuOrId = 0, void* param = nullptr);
  HWND m_hWnd = nullptr;

  // The object of a window created by Create, or null.
  static CxWindowImpl* FromHandle(HWND hwnd);
  // The procedure every window of the layer starts with; subclassing keeps it as the previous
  // procedure.
  static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  virtual DWORD GetDefaultStyle() const { return 0; }
  // Default processing of an unhandled message, reflection pair first.
  LRESULT DefWindowProcImpl(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  WNDPROC super_proc_ = nullptr;
};

// Notification reflection shared by windows and dialogs: a reflected message (0x2000 above a
// child notification) goes to default processing as the original; a child notification is
// sent back to its child window, 0x2000 above. False when the message is neither or no child
// window is named.
bool ReflectChildNotification(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
// The original message of a reflected one, 0 for any other.
UINT ReflectedOriginal(UINT msg);

// The dialog flavour: dialogs made from the program's template 531, modal or modeless, with the
// message map as dialog procedure. Handled results travel as the dialog manager expects
// (directly for WM_INITDIALOG and the few messages that answer so, else through
// DWLP_MSGRESULT). UI thread only.
class CxDialogImpl {
 public:
  CxDialogImpl() = default;
  virtual ~CxDialogImpl();
  CxDialogImpl(const CxDialogImpl&) = delete;
  CxDialogImpl& operator=(const CxDialogImpl&) = delete;

  virtual bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result, DWORD mapId) = 0;
  virtual void OnFinalMessage(HWND /*hwnd*/) {}

  // The modal loop's end code; -1 when the dialog cannot be made.
  INT_PTR DoModalImpl(HWND owner, LPARAM param = 0);
  // Modeless; null on failure.
  HWND CreateImpl(HWND owner, LPARAM param = 0);
  BOOL EndDialog(INT_PTR result);
  HWND m_hWnd = nullptr;

  static CxDialogImpl* FromHandle(HWND hwnd);
  static INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

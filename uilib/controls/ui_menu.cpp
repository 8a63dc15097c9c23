/*
 * Adapts the popup host to a menu level by reporting to its parent menu before the host's own
 * handling. Each handler marks the message as handled only when the report got through; otherwise
 * it falls on to CxUiHost. A second small class subclasses another window of the menu and turns
 * its focus loss into one for the target.
 */
#include "uilib/controls/ui_menu.h"

#include "platform/win/win.h"
#include "uilib/windows/item_message.h"
#include "uilib/windows/wnd_messages.h"

bool CxUiMenu::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result, DWORD mapId) {
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    if (map.On(WM_MOUSELEAVE, this, &CxUiMenu::OnMenuMouseLeave) ||
        map.On(WM_KILLFOCUS, this, &CxUiMenu::OnMenuKillFocus) ||
        map.On(WM_CXLIST_DBLCLK, this, &CxUiMenu::OnItemActivate)) {
      return true;
    }
  }
  return CxUiHost::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

LRESULT CxUiMenu::OnMenuMouseLeave(UINT, WPARAM, LPARAM lParam, bool& handled) {
  HWND parent = GetNotifyWindow();
  // This is sent, not posted, because the parent's answer decides whether the message stops here.
  handled = parent != nullptr && SendMessageW(parent, WM_CXHOST_MOUSELEAVE,
                                              reinterpret_cast<WPARAM>(m_hWnd), lParam) != 0;
  return 1;
}

LRESULT CxUiMenu::OnMenuKillFocus(UINT, WPARAM, LPARAM lParam, bool& handled) {
  HWND parent = GetNotifyWindow();
  // For a posted report, handled only means that it was queued.
  handled = parent != nullptr && PostMessageW(parent, WM_CXHOST_KILLFOCUS,
                                              reinterpret_cast<WPARAM>(m_hWnd), lParam) != FALSE;
  return 1;
}

LRESULT CxUiMenu::OnItemActivate(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  HWND parent = GetNotifyWindow();
  handled = parent != nullptr &&
            SendItemMessage(m_hWnd, parent, WM_CXHOST_ITEMCLICK, wParam, lParam) != 0;
  return 1;
}

// The window must stop calling this object before the object is gone.
CxMenuSubWindow::~CxMenuSubWindow() { UnsubclassWindow(); }

bool CxMenuSubWindow::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result,
                                           DWORD mapId) {
  if (mapId != 0 || msg != WM_KILLFOCUS) return false;
  PostMessageW(target_, WM_KILLFOCUS, 0, 0);
  result = 0;
  return true;
}

/*
 * Runs a dialog that paints itself and reports its items' events to a notify window. Messages pass
 * through the host's own map first and reach CxCoreDlg when no handler there claims them. The
 * handlers add little themselves: they hand m_hWnd and the message parameters to the CxHostNotify
 * base, which posts or forwards them and does the buffered painting.
 */
#include "uilib/windows/dlg_host.h"

#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/windows/wnd_messages.h"

bool CxDlgHost::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                     LRESULT& result, DWORD mapId) {
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    // A handler that sets handled to false has done its part but leaves the message to CxCoreDlg,
    // as the init and mouse handlers do.
    if (map.On(WM_INITDIALOG, this, &CxDlgHost::OnHostInitDialog) ||
        map.On(WM_CXLIST_CLICK, this, &CxDlgHost::OnItemClick) ||
        map.On(WM_CXLIST_HOTITEM, this, &CxDlgHost::OnHotItem) ||
        map.On(WM_KILLFOCUS, this, &CxDlgHost::OnHostKillFocus) ||
        map.On(WM_PAINT, this, &CxDlgHost::OnPaint) ||
        map.On(WM_MOUSELEAVE, this, &CxDlgHost::OnHostMouseLeave) ||
        map.On(WM_MOUSEMOVE, this, &CxDlgHost::OnHostMouseMove)) {
      return true;
    }
  }
  return CxCoreDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

LRESULT CxDlgHost::Close() {
  if (m_hWnd == nullptr) return 0;
  if (IsModal()) {
    EndDialog(IDOK);
  } else {
    // Posted rather than sent, so the call returns before the window handles the close.
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  }
  return 0;
}

void CxDlgHost::Cancel() {
  if (m_hWnd == nullptr) return;
  if (IsModal()) {
    EndDialog(IDCANCEL);
  } else {
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  }
}

LRESULT CxDlgHost::OnHostInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  const LONG frame = static_cast<LONG>(WS_CAPTION | WS_THICKFRAME);
  // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME, so a dialog with just a plain border loses
  // that too.
  if (style & frame) SetWindowLongW(m_hWnd, GWL_STYLE, style & ~frame);
  // Read only here, so SetExStyle has to come before the dialog is initialised.
  if (ex_style_ & WS_EX_TOPMOST) {
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  }
  return 0;
}

LRESULT CxDlgHost::OnItemClick(UINT, WPARAM wParam, LPARAM, bool&) {
  NotifyItemClick(m_hWnd, wParam);
  return 1;
}

LRESULT CxDlgHost::OnHotItem(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  NotifyHotItem(m_hWnd, wParam, lParam);
  return 1;
}

LRESULT CxDlgHost::OnHostKillFocus(UINT, WPARAM, LPARAM lParam, bool&) {
  NotifyKillFocus(m_hWnd, lParam);
  return 1;
}

LRESULT CxDlgHost::OnHostMouseLeave(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  NotifyMouseLeave(m_hWnd);
  return 0;
}

LRESULT CxDlgHost::OnHostMouseMove(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  NotifyMouseMove(m_hWnd);
  return 0;
}

LRESULT CxDlgHost::OnPaint(UINT, WPARAM, LPARAM, bool&) {
  // Must precede BeginPaint, which validates the window and empties the update region.
  const std::vector<RECT> areas = UpdateAreas(m_hWnd);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (dc != nullptr) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    PaintHost(dc, client, GetBkImage(), GetBkColor(), *this, *this,
              areas.empty() ? std::vector<RECT>{ps.rcPaint} : areas);
  }
  // Runs even when no DC was obtained.
  EndPaint(m_hWnd, &ps);
  return 1;
}

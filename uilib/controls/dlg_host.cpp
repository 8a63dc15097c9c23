/*
 * Runs a dialog that hosts list controls and reports to a notify window. List clicks, hot item
 * changes, focus loss and the mouse entering or leaving are passed on as WM_CXHOST_* messages,
 * while painting is composed off screen from the background, the controls and the content hooks.
 * Messages not taken here, and those for other map ids, go to CxCoreDlg.
 */
#include "uilib/controls/dlg_host.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/controls/item_message.h"
#include "uilib/controls/wnd_messages.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/gdi_fills.h"
#include "uilib/render/image_blits.h"

bool CxDlgHost::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                     LRESULT& result, DWORD mapId) {
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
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

// A modal dialog ends with IDOK. A modeless one only gets a posted WM_CLOSE, so its window still
// exists when this returns.
LRESULT CxDlgHost::Close() {
  if (m_hWnd == nullptr) return 0;
  if (IsModal()) {
    EndDialog(IDOK);
  } else {
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  }
  return 0;
}

// Only a modal dialog tells cancel from close, through IDCANCEL; a modeless one gets the same
// WM_CLOSE as in Close().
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
  // WS_CAPTION includes the WS_BORDER bit, so one matching bit is enough: a style of WS_POPUP |
  // WS_BORDER comes out as plain WS_POPUP.
  if (style & frame) SetWindowLongW(m_hWnd, GWL_STYLE, style & ~frame);
  if (ex_style_ & WS_EX_TOPMOST) {
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  }
  return 0;
}

LRESULT CxDlgHost::OnItemClick(UINT, WPARAM wParam, LPARAM, bool&) {
  // The list's own lParam is replaced by this host's handle, which tells the receiver which host
  // was clicked.
  ForwardItemMessage(m_hWnd, notify_window_, WM_CXHOST_ITEMCLICK, wParam,
                     reinterpret_cast<LPARAM>(m_hWnd));
  return 1;
}

LRESULT CxDlgHost::OnHotItem(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  ForwardItemMessage(m_hWnd, notify_window_, WM_CXHOST_HOTITEM, wParam, lParam);
  return 1;
}

LRESULT CxDlgHost::OnHostKillFocus(UINT, WPARAM, LPARAM lParam, bool&) {
  if (notify_window_ != nullptr) {
    PostMessageW(notify_window_, WM_CXHOST_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), lParam);
  }
  return 1;
}

LRESULT CxDlgHost::OnHostMouseLeave(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  if (notify_window_ != nullptr) {
    PostMessageW(notify_window_, WM_CXHOST_MOUSELEAVE, reinterpret_cast<WPARAM>(m_hWnd), 0);
  }
  // Rearms the enter notice, so the next mouse move reports an entry again.
  mouse_entered_ = false;
  return 0;
}

LRESULT CxDlgHost::OnHostMouseMove(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  if (!mouse_entered_) {
    // Set even without a notify window, so one stay of the mouse counts as one entry however many
    // moves arrive.
    mouse_entered_ = true;
    if (notify_window_ != nullptr) {
      PostMessageW(notify_window_, WM_CXHOST_MOUSEENTER, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
  }
  return 0;
}

LRESULT CxDlgHost::OnPaint(UINT, WPARAM, LPARAM, bool&) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int w = client.right, h = client.bottom;
  HDC memory = dc != nullptr ? CreateCompatibleDC(dc) : nullptr;
  // An empty client area gets no bitmap and skips the drawing, but still reaches EndPaint, without
  // which Windows would keep sending WM_PAINT.
  HBITMAP bitmap = memory != nullptr && w > 0 && h > 0 ? CreateCompatibleBitmap(dc, w, h) : nullptr;
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The opaque white base gives a background colour with alpha something defined to blend with.
    FillSolidRect(memory, client, 0xFFFFFF);
    {
      // The inner scope ends the graphics object before the buffer is copied and its bitmap
      // deselected.
      CxGraphics g(memory, client);
      const bool image = GetBkImage().IsLoaded();
      if (image) {
        DrawImageNineGridAuto(g, 0, 0, w, h, true, &GetBkImage(), nullptr);
      } else {
        FillRectAlphaColor(memory, client, GetBkColor());
      }
      OnPaintBeforeControlsDC(memory);
      OnPaintBeforeControls(g);
      PaintControls(g);
      OnPaintContent(memory);
      OnPaintAfterControls(g);
      if (!image) PaintBorder(g, CxRect(client, true));
    }
    BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
  }
  if (memory != nullptr) DeleteDC(memory);
  if (bitmap != nullptr) DeleteObject(bitmap);
  EndPaint(m_hWnd, &ps);
  return 1;
}

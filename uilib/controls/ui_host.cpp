/*
 * Hosts controls in a window of their own and passes what happens there to a notify window. Item
 * clicks and hot items are forwarded at once through the item message helpers, while mouse enter,
 * mouse leave and focus loss are posted. The notify window is the one set by the owner, or else
 * the parent found when the window is created. Painting goes through a memory bitmap, except for
 * layered windows with an alpha attribute, which PaintNow draws.
 */
#include "uilib/controls/ui_host.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/controls/item_message.h"
#include "uilib/controls/wnd_messages.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/gdi_fills.h"
#include "uilib/render/image_blits.h"

CxUiHost::CxUiHost(bool layered) { SetLayered(layered); }

bool CxUiHost::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result, DWORD mapId) {
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    if (map.On(WM_CREATE, this, &CxUiHost::OnHostCreate) ||
        map.On(WM_CXLIST_CLICK, this, &CxUiHost::OnItemClick) ||
        map.On(WM_CXLIST_HOTITEM, this, &CxUiHost::OnHotItem) ||
        map.On(WM_CXLIST_DBLCLK, this, &CxUiHost::OnUnusedItem) ||
        map.On(WM_CXLIST_RBUTTONUP, this, &CxUiHost::OnUnusedItem) ||
        map.On(WM_CXLIST_HOVER, this, &CxUiHost::OnUnusedItem) ||
        map.On(WM_KILLFOCUS, this, &CxUiHost::OnKillFocus) ||
        map.On(WM_PAINT, this, &CxUiHost::OnPaint) ||
        map.On(WM_MOUSELEAVE, this, &CxUiHost::OnHostMouseLeave) ||
        map.On(WM_MOUSEMOVE, this, &CxUiHost::OnHostMouseMove) ||
        map.On(WM_TIMER, this, &CxUiHost::OnHostTimer)) {
      return true;
    }
  }
  return CxCoreUi::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

void CxUiHost::SetNotifyWindow(HWND window, bool reparent) {
  notify_window_ = window;
  if (reparent && m_hWnd != nullptr) SetParent(m_hWnd, window);
}

HWND CxUiHost::GetNotifyWindow() {
  if (notify_window_ != nullptr) return notify_window_;
  return m_hWnd != nullptr ? GetParent(m_hWnd) : nullptr;
}

LRESULT CxUiHost::OnHostCreate(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  // A window set before creation is kept; otherwise the parent is stored now, since the handlers
  // below read the field directly and report nothing while it is null.
  if (notify_window_ == nullptr) notify_window_ = GetNotifyWindow();
  return 0;
}

LRESULT CxUiHost::OnItemClick(UINT, WPARAM wParam, LPARAM, bool&) {
  // The host's own handle goes along as lParam, so a receiver with several hosts can tell which
  // one was clicked.
  ForwardItemMessage(m_hWnd, notify_window_, WM_CXHOST_ITEMCLICK, wParam,
                     reinterpret_cast<LPARAM>(m_hWnd));
  return 1;
}

LRESULT CxUiHost::OnHotItem(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  ForwardItemMessage(m_hWnd, notify_window_, WM_CXHOST_HOTITEM, wParam, lParam);
  return 1;
}

LRESULT CxUiHost::OnUnusedItem(UINT, WPARAM wParam, LPARAM, bool&) {
  // Nothing here reads it, but its pin must go or deferred deletion keeps the item for good.
  TakeItemMessage(m_hWnd, wParam);
  return 0;
}

LRESULT CxUiHost::OnKillFocus(UINT, WPARAM, LPARAM lParam, bool&) {
  // Closing and reporting exclude each other: a host that closes itself sends no focus notice.
  // Both are posted, so the window is not destroyed inside its own focus handler.
  if (close_on_kill_focus_) {
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  } else if (notify_window_ != nullptr) {
    PostMessageW(notify_window_, WM_CXHOST_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), lParam);
  }
  return 1;
}

LRESULT CxUiHost::OnHostMouseLeave(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  if (notify_window_ != nullptr) {
    PostMessageW(notify_window_, WM_CXHOST_MOUSELEAVE, reinterpret_cast<WPARAM>(m_hWnd), 0);
  }
  // Clearing the flag lets the next mouse move report an entry again; between two leaves, further
  // moves report nothing.
  mouse_entered_ = false;
  return 0;
}

LRESULT CxUiHost::OnHostMouseMove(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  if (!mouse_entered_) {
    mouse_entered_ = true;
    if (notify_window_ != nullptr) {
      PostMessageW(notify_window_, WM_CXHOST_MOUSEENTER, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
  }
  return 0;
}

LRESULT CxUiHost::OnHostTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
  // An id of 0 means that no close timer is set; other timers stay unhandled here and go on to the
  // base window.
  if (close_timer_id_ != 0 && wParam == close_timer_id_) {
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return 0;
  }
  handled = false;
  return 0;
}

LRESULT CxUiHost::OnPaint(UINT, WPARAM, LPARAM, bool&) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  DWORD key = 0, flags = 0;
  BYTE alpha = 255;
  const bool layered = (GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  // The query fails for a layered window that never had its attributes set, and such a window is
  // painted through the DC below.
  if (layered && GetLayeredWindowAttributes(m_hWnd, &key, &alpha, &flags) &&
      (flags & LWA_ALPHA) != 0) {
    PaintNow();
  } else if (dc != nullptr) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    PaintHost(dc, client);
  }
  // Both branches need the BeginPaint and EndPaint pair: without it the update region stays
  // invalid and WM_PAINT keeps coming.
  EndPaint(m_hWnd, &ps);
  return 1;
}

void CxUiHost::PaintHost(HDC target, const RECT& client) {
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  // An empty client area, as in a minimized window, has nothing to draw.
  if (w <= 0 || h <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
  if (memory == nullptr || bitmap == nullptr) {
    if (memory != nullptr) DeleteDC(memory);
    if (bitmap != nullptr) DeleteObject(bitmap);
    return;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The new bitmap's content is undefined, so an opaque white base goes under a background that
  // may be partly transparent.
  FillSolidRect(memory, client, 0xFFFFFF);
  {
    // The inner scope ends g before its DC is copied and deleted. The drawing order sets what
    // covers what: background, hooks before the controls, controls, content, hook after them,
    // border.
    CxGraphics g(memory, client);
    const CxRect rect(client, true);
    const bool image = GetBkImage().IsLoaded();
    if (image) {
      DrawImageNineGridAuto(g, client.left, client.top, client.right, client.bottom, true,
                            &GetBkImage(), nullptr);
    } else {
      FillRectAlphaColor(memory, client, GetBkColor());
    }
    OnPaintBeforeControlsDC(memory);
    OnPaintBeforeControls(g);
    PaintControls(g);
    OnPaintContent(memory);
    OnPaintAfterControls(g);
    if (!image) PaintBorder(g, rect);
  }
  BitBlt(target, client.left, client.top, w, h, memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

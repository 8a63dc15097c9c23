/*
 * Receives a host window's messages, turns item, focus and mouse events into notifications, and
 * paints by whichever rendering path is active. ProcessWindowMessage tries the handlers here first
 * and falls back to CxCoreUi for whatever they leave unhandled. The notify window is either set
 * explicitly or taken from the parent at creation.
 */
#include "uilib/windows/ui_host.h"

#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/windows/item_message.h"
#include "uilib/windows/wnd_messages.h"

CxUiHost::CxUiHost(bool layered) { SetLayered(layered); }

bool CxUiHost::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result, DWORD mapId) {
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    // A handler that clears handled, as the create and mouse ones do, only observes the message:
    // the walk goes on and CxCoreUi still gets it.
    if (map.On(WM_CREATE, this, &CxUiHost::OnHostCreate) ||
        map.On(WM_CXLIST_CLICK, this, &CxUiHost::OnItemClick) ||
        map.On(WM_CXLIST_HOTITEM, this, &CxUiHost::OnHotItem) ||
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
  // A parent found now is stored, so later reparenting alone does not change who is notified.
  if (notify_window_ == nullptr) notify_window_ = GetNotifyWindow();
  return 0;
}

LRESULT CxUiHost::OnItemClick(UINT, WPARAM wParam, LPARAM, bool&) {
  NotifyItemClick(m_hWnd, wParam);
  return 1;
}

LRESULT CxUiHost::OnHotItem(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  NotifyHotItem(m_hWnd, wParam, lParam);
  return 1;
}

LRESULT CxUiHost::OnKillFocus(UINT, WPARAM, LPARAM lParam, bool&) {
  if (close_on_kill_focus_) {
    // Posted, not sent, so the close is handled after this focus change has finished. No
    // kill-focus notification goes out in this case.
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  } else {
    NotifyKillFocus(m_hWnd, lParam);
  }
  return 1;
}

LRESULT CxUiHost::OnHostMouseLeave(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  NotifyMouseLeave(m_hWnd);
  return 0;
}

LRESULT CxUiHost::OnHostMouseMove(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  NotifyMouseMove(m_hWnd);
  return 0;
}

LRESULT CxUiHost::OnHostTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
  // Id 0 means no close timer, so the first test keeps a timer with id 0 from closing the host.
  // Other ids go on to the base.
  if (close_timer_id_ != 0 && wParam == close_timer_id_) {
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return 0;
  }
  handled = false;
  return 0;
}

LRESULT CxUiHost::OnPaint(UINT, WPARAM, LPARAM, bool&) {
  // Must be read before BeginPaint, which validates the update region and would leave no areas to
  // collect.
  const std::vector<RECT> areas = UpdateAreas(m_hWnd);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  DWORD key = 0, flags = 0;
  BYTE alpha = 255;
  const bool layered = (GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  // A layered window without LWA_ALPHA, or whose attributes cannot be read, falls through to the
  // ordinary paths below.
  if (layered && GetLayeredWindowAttributes(m_hWnd, &key, &alpha, &flags) &&
      (flags & LWA_ALPHA) != 0) {
    PaintNow();
  } else if (IsDirect3D()) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // Destroying the context presents the frame.
    CxGraphics g(static_cast<Gdiplus::Bitmap*>(nullptr), client);
    g.AttachD3D9Device(&d3d9_);
    PaintThroughDevice(g);
  } else if (dc != nullptr) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (IsDirect2D()) {
      PaintThroughMemoryDC(dc, client, &ps.rcPaint, [&](HDC memory, const RECT&) {
        // The context is destroyed when the lambda returns, so its drawing ends before
        // PaintThroughMemoryDC goes on.
        CxGraphics g(memory, client);
        g.AttachD2DTarget(&d2d_);
        PaintThroughDevice(g);
      });
    } else {
      CxHostNotify::PaintHost(dc, client, GetBkImage(), GetBkColor(), *this, *this,
                              areas.empty() ? std::vector<RECT>{ps.rcPaint} : areas);
    }
  }
  // Reached from every branch, since each BeginPaint needs its EndPaint.
  EndPaint(m_hWnd, &ps);
  return 1;
}

// The order is the stacking: the background lies under the controls and the border is drawn last,
// over both.
void CxUiHost::PaintThroughDevice(CxGraphics& g) {
  const CxRect paint = g.GetPaintRect();
  DrawBackgroundImage(g, paint);
  OnPrePaint(g);
  PaintControls(g);
  PaintBorder(g, paint);
}

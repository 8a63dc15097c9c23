/*
 * Decides which window messages reach a hosted windowless control, and paints it. CxSiteForward is
 * the entry: it hands WM_PAINT to CxSitePaint and filters the rest through IsSiteMessage and the
 * site's flags, using the hit test and g_captured_site for mouse messages. Messages other than
 * WM_PAINT reach the control only while it is active windowless.
 */
#include "uilib/olesite/container_site.h"

#include "platform/win/win_messages.h"

CxSite* g_captured_site = nullptr;

namespace {
bool PointIn(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The halves are signed, since a captured mouse may be left of or above the client area:
// 0x0005FFFE gives x = -2, y = 5.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<int16_t>(lParam & 0xFFFF),
               static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

}  // namespace

bool IsSiteMessage(UINT message) {
  return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) || message == WM_CAPTURECHANGED ||
         message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SETFOCUS ||
         message == WM_KILLFOCUS || message == WM_CANCELMODE || message == WM_SETCURSOR ||
         message == WM_PAINT;
}

bool CxSiteHitTest(const CxSite& site, POINT point) {
  if (site.view && site.state == 7) {
    // Remains a miss when the view's query fails without writing it; near and transparent hits
    // count as misses too.
    DWORD hit = 0;
    site.view->QueryHitPoint(DVASPECT_CONTENT, &site.rect, point, 0, &hit);
    return hit == HITRESULT_HIT;
  }
  return PointIn(site.rect, point);
}

bool CxSiteOverlaps(const CxSite& site, const RECT& other) {
  // Area against area: two rects can cross without either holding a corner of the other.
  const RECT& r = site.rect;
  // The emptiness tests matter: the rect 5,5,5,5 inside 0,0,10,10 passes the first four
  // comparisons yet covers no area.
  return r.left < other.right && other.left < r.right && r.top < other.bottom &&
         other.top < r.bottom && r.left < r.right && r.top < r.bottom && other.left < other.right &&
         other.top < other.bottom;
}

HRESULT CxSitePaint(const CxSite& site, HDC dc, const RECT* clip) {
  if ((clip && !CxSiteOverlaps(site, *clip)) || !site.shown) return S_FALSE;
  if (!site.view) return S_FALSE;
  return site.view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &site.rect, nullptr,
                         nullptr, 0);
}

bool CxSiteForward(CxSite& site, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // -1 stands for a message not taken. A site message held back by the flags below leaves 0, so
  // the function still returns true for it.
  LRESULT slot = -1;
  if (message == WM_PAINT) {
    // Here wParam carries the DC and lParam a pointer to the clip rect, or null for no clip.
    slot = CxSitePaint(site, reinterpret_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam));
  } else if (IsSiteMessage(message)) {
    slot = 0;
    if (site.windowless_active && site.windowless) {
      bool send = true;
      if (message >= WM_MOUSEMOVE && message <= 526) {
        send =
            (g_captured_site == &site || CxSiteHitTest(site, PointOf(lParam))) && site.takes_mouse;
        if (message >= WM_RBUTTONDOWN && message <= WM_RBUTTONDBLCLK)
          send = send && site.takes_right_button;
      } else if (message >= WM_KEYDOWN && message <= 265) {
        send = site.has_focus;
      }
      if (send) site.windowless->OnWindowMessage(message, wParam, lParam, &slot);
    }
  }
  if (result) *result = slot;
  return slot != -1;
}

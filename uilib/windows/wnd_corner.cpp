/*
 * Gives a window without a system frame its outline, border and resize areas. The switches are
 * plain state that later calls read: ApplyWindowShape and PaintBorder both follow the round-corner
 * flag. HitTestZones answers from the list BuildResizeZones made last, so the zones have to be
 * rebuilt after the client size changes.
 */
#include "uilib/windows/wnd_corner.h"

#include "platform/gfx/gdi_region.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"

namespace {

constexpr int kZone = 10;  // corner zones and the length cut from the edges
constexpr int kEdge = 5;   // half the thickness of an edge zone
constexpr int kWinding = 2;

}  // namespace

void CxCorner::SetResizable(bool on) {
  resizable_ = on;
  HWND hwnd = GetHwnd();
  if (hwnd == nullptr || !IsWindow(hwnd)) return;
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const LONG wanted = on ? (style | WS_THICKFRAME) : (style & ~static_cast<LONG>(WS_THICKFRAME));
  if (wanted != style) SetWindowLongW(hwnd, GWL_STYLE, wanted);
}

void CxCorner::SetRoundCorner(bool on) {
  round_corner_ = on;
  HWND hwnd = GetHwnd();
  // A null region gives the window its full rectangle back. Switching on only sets the flag; the
  // shape comes with the next ApplyWindowShape.
  if (!on && hwnd != nullptr && IsWindow(hwnd)) SetWindowRgn(hwnd, nullptr, TRUE);
}

void CxCorner::ApplyWindowShape(HWND window, const RECT* rect) {
  if (!round_corner_ || window == nullptr) return;
  RECT r{};
  if (rect != nullptr) {
    r = *rect;
  } else {
    GetClientRect(window, &r);
  }
  HRGN region = nullptr;
  if (IsZoomed(window) || IsIconic(window)) {
    region = CreateRectRgnIndirect(&r);
  } else {
    const LONG l = r.left, t = r.top, rr = r.right, b = r.bottom;
    // For a 100 by 50 rectangle at the origin the points run (2,0), (98,0), (100,2), (100,47),
    // (97,50), (3,50), (0,47), (0,2): cuts of 2 at the top and 3 at the bottom.
    const POINT outline[] = {{l + 2, t},  {rr - 2, t}, {rr, t + 2}, {rr, b - 3},
                             {rr - 3, b}, {l + 3, b},  {l, b - 3},  {l, t + 2}};
    region = CreatePolygonRgn(outline, 8, kWinding);
  }
  // The window owns the region from here on.
  if (region != nullptr) SetWindowRgn(window, region, TRUE);
}

void CxCorner::BuildResizeZones() {
  zones_.clear();
  HWND hwnd = GetHwnd();
  if (hwnd == nullptr) return;
  RECT c{};
  GetClientRect(hwnd, &c);
  const int l = c.left, t = c.top, r = c.right, b = c.bottom;
  // Edge zones straddle the border, so 5 pixels of each lie inside. In a 200 by 100 client, (3,50)
  // is HTLEFT and (7,7) is HTTOPLEFT. Below 20 pixels of width the corners overlap and the left
  // one, listed first, wins.
  zones_ = {
      {CxRect(l, t, l + kZone, t + kZone), HTTOPLEFT},
      {CxRect(r - kZone, t, r, t + kZone), HTTOPRIGHT},
      {CxRect(l, b - kZone, l + kZone, b), HTBOTTOMLEFT},
      {CxRect(r - kZone, b - kZone, r, b), HTBOTTOMRIGHT},
      {CxRect(l + kZone, t - kEdge, r - kZone, t + kEdge), HTTOP},
      {CxRect(l - kEdge, t + kZone, l + kEdge, b - kZone), HTLEFT},
      {CxRect(r - kEdge, t + kZone, r + kEdge, b - kZone), HTRIGHT},
      {CxRect(l + kZone, b - kEdge, r - kZone, b + kEdge), HTBOTTOM},
  };
}

int CxCorner::HitTestZones(POINT point) const {
  for (const Zone& zone : zones_) {
    if (zone.rect.ContainsPoint(point.x, point.y)) return zone.code;
  }
  return 0;
}

LRESULT CxCorner::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  if (wParam != 0 && lParam != 0) {
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    // Has to precede the next line, which overwrites rgrc[1]. rgrc[0] is left as proposed, so the
    // client area takes up the whole window rectangle.
    params->rgrc[2] = params->rgrc[1];
    params->rgrc[1] = params->rgrc[0];
  }
  return 1;
}

void CxCorner::PaintBorder(CxGraphics& g, const CxRect& rect) {
  if (!show_border_ || border_colour_.GetA() == 0) return;
  Gdiplus::Color colour = border_colour_;
  // The default channel value 175 becomes 92 (175 / 1.9, cut off); alpha is unchanged.
  if (!g.IsD3D9() && !g.IsD2D()) {
    // GDI+ draws the outline lighter than the other back ends; darken it to match.
    colour =
        Gdiplus::Color(border_colour_.GetA(), static_cast<uint8_t>(border_colour_.GetR() / 1.9),
                       static_cast<uint8_t>(border_colour_.GetG() / 1.9),
                       static_cast<uint8_t>(border_colour_.GetB() / 1.9));
  }
  DrawRectBorder(g, rect.ToRect(), colour, round_corner_ ? 3 : 0, 1, true);
}

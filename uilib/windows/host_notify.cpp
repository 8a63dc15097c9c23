/*
 * Passes a host window's events on to its notify window and paints the host without flicker.
 * Events become WM_CXHOST_ messages, with mouse_entered_ reducing a run of moves to one enter
 * message. For painting, UpdateAreas finds what is invalid, PaintHost supplies the drawing steps,
 * and PaintThroughMemoryDC runs them for each area in an off-screen bitmap and copies that area to
 * the target.
 */
#include "uilib/windows/host_notify.h"

#include <algorithm>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_region.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/windows/item_message.h"
#include "uilib/windows/wnd_container.h"
#include "uilib/windows/wnd_corner.h"
#include "uilib/windows/wnd_messages.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/gdi_fills.h"
#include "uilib/render/image_blits.h"
#include "uilib/render/img.h"

void CxHostNotify::NotifyItemClick(HWND host, WPARAM item) const {
  // The host's handle travels as the message's last parameter, so one notify window can tell
  // several hosts apart.
  ForwardItemMessage(host, notify_window_, WM_CXHOST_ITEMCLICK, item,
                     reinterpret_cast<LPARAM>(host));
}

void CxHostNotify::NotifyHotItem(HWND host, WPARAM item, LPARAM lParam) const {
  ForwardItemMessage(host, notify_window_, WM_CXHOST_HOTITEM, item, lParam);
}

void CxHostNotify::NotifyKillFocus(HWND host, LPARAM lParam) const {
  if (notify_window_ != nullptr) {
    PostMessageW(notify_window_, WM_CXHOST_KILLFOCUS, reinterpret_cast<WPARAM>(host), lParam);
  }
}

void CxHostNotify::NotifyMouseLeave(HWND host) {
  if (notify_window_ != nullptr) {
    PostMessageW(notify_window_, WM_CXHOST_MOUSELEAVE, reinterpret_cast<WPARAM>(host), 0);
  }
  // Cleared even without a notify window, so the enter state follows the mouse whether or not
  // someone listens.
  mouse_entered_ = false;
}

void CxHostNotify::NotifyMouseMove(HWND host) {
  if (mouse_entered_) return;
  // Set before the window is checked: a notify window assigned while the mouse is already inside
  // hears of an enter only after the next leave.
  mouse_entered_ = true;
  if (notify_window_ != nullptr) {
    PostMessageW(notify_window_, WM_CXHOST_MOUSEENTER, reinterpret_cast<WPARAM>(host), 0);
  }
}

std::vector<RECT> CxHostNotify::UpdateAreas(HWND hwnd) {
  constexpr int kMostAreas = 8;
  std::vector<RECT> areas;
  // GetUpdateRgn needs an existing region to fill, hence the empty one. FALSE keeps it from
  // sending an erase message.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (region == nullptr) return areas;
  if (GetUpdateRgn(hwnd, region, FALSE) != RGN_ERROR) {
    const cairo_region_t* shape = GetRgnCairo(region);
    const int count = shape != nullptr ? cairo_region_num_rectangles(shape) : 0;
    // Up to 8 rectangles are painted one by one; from 9 on, a single pass over their bounding box
    // replaces the many small ones.
    if (count <= kMostAreas) {
      for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(shape, i, &r);
        // Converts position and size to edges: x 10 with width 5 becomes left 10 and right 15, the
        // right edge being exclusive as in any RECT.
        areas.push_back(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
      }
    } else {
      RECT box{};
      GetRgnBox(region, &box);
      areas.push_back(box);
    }
  }
  DeleteObject(region);
  return areas;
}

void CxHostNotify::PaintThroughMemoryDC(HDC target, const RECT& client, const RECT* update,
                                        const std::function<void(HDC, const RECT&)>& draw) {
  PaintThroughMemoryDC(target, client, std::vector<RECT>{update != nullptr ? *update : client},
                       draw);
}

void CxHostNotify::PaintThroughMemoryDC(HDC target, const RECT& client,
                                        const std::vector<RECT>& areas,
                                        const std::function<void(HDC, const RECT&)>& draw) {
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  std::vector<RECT> parts;
  for (const RECT& update : areas) {
    // Cuts each area to the client: with a client from 0 to 100, an update from 80 to 130 leaves
    // 80 to 100. Areas with nothing left are dropped, before any bitmap is made.
    const RECT area{std::max(client.left, update.left), std::max(client.top, update.top),
                    std::min(client.right, update.right), std::min(client.bottom, update.bottom)};
    if (area.right > area.left && area.bottom > area.top) parts.push_back(area);
  }
  if (parts.empty()) return;
  HDC memory = CreateCompatibleDC(target);
  // Made from target, as a bitmap compatible with the new memory DC would be monochrome. It spans
  // the whole client, so one bitmap serves all areas and drawing keeps its client coordinates.
  HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
  if (memory == nullptr || bitmap == nullptr) {
    if (memory != nullptr) DeleteDC(memory);
    if (bitmap != nullptr) DeleteObject(bitmap);
    return;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  for (const RECT& area : parts) {
    // Also wipes what an earlier area's pass drew here, so translucent drawing does not build up
    // where passes overlap.
    FillSolidRect(memory, area, 0xFFFFFF);
    draw(memory, area);
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, memory,
           area.left - client.left, area.top - client.top, SRCCOPY);
  }
  // The bitmap has to be out of the DC before it can be deleted, so the old one is selected back
  // first.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

void CxHostNotify::PaintHost(HDC target, const RECT& client, CxImg& bk_image,
                             const Gdiplus::Color& bk_color, CxContainer& controls,
                             CxCorner& corner, const RECT* update) {
  PaintHost(target, client, bk_image, bk_color, controls, corner,
            std::vector<RECT>{update != nullptr ? *update : client}, update != nullptr);
}

void CxHostNotify::PaintHost(HDC target, const RECT& client, CxImg& bk_image,
                             const Gdiplus::Color& bk_color, CxContainer& controls,
                             CxCorner& corner, const std::vector<RECT>& areas, bool clip) {
  PaintThroughMemoryDC(target, client, areas, [&](HDC memory, const RECT& area) {
    CxGraphics g(memory, client);
    // Controls keep laying out against the client rectangle; drawing outside the update is
    // left out, as the platform's paint DC would clip it.
    if (clip) {
      // The clip binds only what is drawn through g. The hooks that get the bare DC can still draw
      // outside the area, but those pixels are not copied to the target.
      g.SetClip(Gdiplus::Rect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    }
    const CxRect rect(client, true);
    const bool image = bk_image.IsLoaded();
    if (image) {
      // Drawn against the full client, not the area, so the image's grid falls in the same place
      // whichever part is repainted. The colour below looks alike everywhere and fills just the
      // area.
      DrawImageNineGridAuto(g, client.left, client.top, client.right, client.bottom, true,
                            &bk_image, nullptr);
    } else {
      FillRectAlphaColor(memory, area, bk_color);
    }
    OnPaintBeforeControlsDC(memory);
    OnPaintBeforeControls(g);
    controls.PaintControls(g);
    OnPaintContent(memory);
    OnPaintAfterControls(g);
    if (!image) corner.PaintBorder(g, rect);
  });
}

#pragma once

// Paints a rich edit of a real window into a transparent ARGB32 surface of the window's size, so
// tests read exact pixels; and a control that records the timer ticks reaching it.

#include <cairo.h>

#include <cstdint>

#include "platform/gfx/gdi_dc.h"
#include "tests/uilib/richedit/rich_edit_fixture.h"
#include "uilib/render/cx_graphics.h"

class OffscreenPaint {
 public:
  OffscreenPaint(int width, int height)
      : width_(width),
        height_(height),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        dc_(CreateDCForSurface(surface_)) {}
  ~OffscreenPaint() {
    DeleteDC(dc_);
    cairo_surface_destroy(surface_);
  }
  OffscreenPaint(const OffscreenPaint&) = delete;
  OffscreenPaint& operator=(const OffscreenPaint&) = delete;

  // Clears the surface and paints the control as its window would, the whole client dirty.
  void Paint(CxAncestor& control, CxWndCore* core) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    const RECT all{0, 0, width_, height_};
    core->SetPaintRect(CxRect(all, true));
    {
      CxGraphics graphics(dc_, all);
      control.Paint(&graphics, CxRect(all, true), all, nullptr);
    }
    cairo_surface_flush(surface_);
  }
  // Premultiplied ARGB.
  uint32_t Pixel(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(data + y * stride)[x];
  }
  // Pixels with any coverage inside [left, right) x [top, bottom).
  int InkedPixels(int left, int top, int right, int bottom) const {
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
      for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
        count += (Pixel(x, y) >> 24) != 0 ? 1 : 0;
      }
    }
    return count;
  }
  int InkedPixels(const CxRect& r) const { return InkedPixels(r.left, r.top, r.right, r.bottom); }
  bool SameAs(const OffscreenPaint& other) const {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (Pixel(x, y) != other.Pixel(x, y)) return false;
      }
    }
    return true;
  }
  cairo_surface_t* surface() const { return surface_; }

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  HDC dc_;
};

// Records every timer tick that reaches it and whether the tick flipped the caret.
class TickProbeEdit : public CxRichEdit {
 public:
  struct Tick {
    WPARAM id = 0;
    LPARAM lParam = 0;
    bool flipped = false;
    bool armed = false;  // came while focused, with the id of the caret's blink timer
  };
  int OnTimer(WPARAM wParam, LPARAM lParam, int* handled) override {
    const bool before = GetCaret().visible;
    const bool armed = IsFocused() && GetCaret().timerId == wParam;
    const int result = CxRichEdit::OnTimer(wParam, lParam, handled);
    ticks.push_back({wParam, lParam, GetCaret().visible != before, armed});
    return result;
  }
  // Ticks of that lParam that came armed; only those that flipped the caret when asked.
  int Armed(LPARAM lParam, bool flippedOnly) const {
    int n = 0;
    for (const Tick& t : ticks) n += t.armed && t.lParam == lParam && (t.flipped || !flippedOnly);
    return n;
  }
  std::vector<Tick> ticks;
};

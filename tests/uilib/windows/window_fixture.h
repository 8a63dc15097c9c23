#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/host_surface.h"
#include "platform/win/win.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/windows/recording_control.h"
#include "uilib/windows/core_ui.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"

// A control that fills its rect with one colour, another while hovered, and records clicks.
class Swatch : public RecordingControl {
 public:
  Swatch(Gdiplus::Color normal, Gdiplus::Color hover) : normal_(normal), hover_(hover) {}

  void PlaceAt(int l, int t, int r, int b) {
    const CxRect pos(l, t, r, b, true);
    SetPos(&pos, false);
  }
  int Paint(CxGraphics* g, const CxRect& paintRect, const RECT&, CxSize*) override {
    const CxRect* rect = CalcLayout(&paintRect);
    const Gdiplus::Color colour = GetState() == kStateHover ? hover_ : normal_;
    FillRectColor(*g, rect, &colour);
    ++paints;
    return 0;
  }
  int OnMouseMove(WPARAM, LPARAM, int*) override {
    if (GetState() == kStateNormal) {
      SetHover(true);
      Invalidate();
    }
    return 0;
  }
  int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override {
    const int result = RecordingControl::OnMouseLeave(wParam, lParam, handled);
    Invalidate();
    return result;
  }
  // Takes presses, as a button does, so a press on it never drags the window.
  int OnLButtonDown(WPARAM, LPARAM, int*) override { return 1; }
  int OnLButtonUp(WPARAM, LPARAM, int*) override {
    ++clicks;
    if (on_click) on_click();
    return 1;
  }

  int paints = 0;
  int clicks = 0;
  std::function<void()> on_click;

 private:
  Gdiplus::Color normal_;
  Gdiplus::Color hover_;
};

// A window that logs the messages its map sees.
template <class Base>
class Probe : public Base {
 public:
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    log.push_back(msg);
    if (msg == WM_MOUSEWHEEL) wheel_deltas.push_back(GET_WHEEL_DELTA_WPARAM(wParam));
    // Tests of synthetic presses only look at the drag request: without a real button press
    // behind it the toolkit would emulate the move with a pointer grab.
    if (msg == WM_NCLBUTTONDOWN && keep_drags) {
      result = 0;
      return true;
    }
    return Base::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  }
  int Count(UINT msg) const { return static_cast<int>(std::count(log.begin(), log.end(), msg)); }

  std::vector<UINT> log;
  std::vector<int> wheel_deltas;
  bool keep_drags = true;
};

// The premultiplied ARGB pixel of a surface.
inline uint32_t SurfacePixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x];
}

// Screen point of a client point.
inline POINT OnScreen(HWND hwnd, int x, int y) {
  POINT point{x, y};
  ClientToScreen(hwnd, &point);
  return point;
}

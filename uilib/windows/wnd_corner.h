#pragma once

#include <vector>

#include "platform/gfx/gdiplus.h"
#include "platform/win/win_types.h"
#include "uilib/base/rect.h"

class CxGraphics;

// A window's shape and frame: the cut-corner region, the 1-pixel border, resize zones answered
// from WM_NCHITTEST, a frameless client area, drag-on-click and the resizable switch.
// UI thread only.
class CxCorner {
 public:
  struct Zone {
    CxRect rect;
    int code;
  };

  CxCorner() = default;
  virtual ~CxCorner() = default;
  virtual HWND GetHwnd() = 0;

  void SetDragOnClick(bool on) { drag_on_click_ = on; }
  bool IsDragOnClick() const { return drag_on_click_; }
  // Adds or removes WS_THICKFRAME (only when the style changes).
  void SetResizable(bool on);
  bool IsResizable() const { return resizable_; }
  void SetShowBorder(bool on) { show_border_ = on; }
  bool IsShowBorder() const { return show_border_; }
  // Off removes the window region of an existing window.
  void SetRoundCorner(bool on);
  bool IsRoundCorner() const { return round_corner_; }
  void SetBorderColor(const Gdiplus::Color& colour) { border_colour_ = colour; }
  const Gdiplus::Color& GetBorderColor() const { return border_colour_; }

  // With round corners on: the window gets the cut-corner region of rect (the client
  // rectangle when null); a plain rectangle while maximized or minimized.
  void ApplyWindowShape(HWND window, const RECT* rect);
  // Rebuilds the eight resize zones from the client rectangle.
  void BuildResizeZones();
  // The code of the first zone holding the client point; 0 when none.
  int HitTestZones(POINT point) const;
  const std::vector<Zone>& zones() const { return zones_; }
  // The whole window is client area; always 1.
  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
  // The border in the border colour (darkened for GDI+), corners cut by 3 when round.
  void PaintBorder(CxGraphics& g, const CxRect& rect);

 private:
  std::vector<Zone> zones_;
  bool drag_on_click_ = true;
  bool resizable_ = false;
  bool show_border_ = true;
  bool round_corner_ = true;
  Gdiplus::Color border_colour_{254, 175, 175, 175};
};

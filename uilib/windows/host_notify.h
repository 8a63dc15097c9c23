#pragma once

#include <functional>
#include <vector>

#include "platform/gfx/gdiplus.h"
#include "platform/win/win_types.h"

class CxContainer;
class CxCorner;
class CxGraphics;
class CxImg;

// What the dialog host and the window host share: the WM_CXHOST_* notifications for the notify
// window and the buffered paint of background, controls and border with its hooks. UI thread
// only.
class CxHostNotify {
 public:
  virtual ~CxHostNotify() = default;

  // Paint hooks, in the order the paint calls them; empty here.
  virtual void OnPaintBeforeControls(CxGraphics& /*g*/) {}
  virtual void OnPaintBeforeControlsDC(HDC /*dc*/) {}
  virtual void OnPaintAfterControls(CxGraphics& /*g*/) {}
  virtual void OnPaintContent(HDC /*dc*/) {}

 protected:
  // Each passes what the host window `host` received on to the notify window, if any.
  void NotifyItemClick(HWND host, WPARAM item) const;
  void NotifyHotItem(HWND host, WPARAM item, LPARAM lParam) const;
  void NotifyKillFocus(HWND host, LPARAM lParam) const;
  // Leave always re-arms the enter that the next move reports once.
  void NotifyMouseLeave(HWND host);
  void NotifyMouseMove(HWND host);

  // Background (image, else colour), hooks, controls and (without an image) the border, drawn
  // into a memory DC and copied to target over client. Nothing when client is empty. With an
  // update rect only what lies in it is drawn and copied: the rest of the window is still valid.
  void PaintHost(HDC target, const RECT& client, CxImg& bk_image, const Gdiplus::Color& bk_color,
                 CxContainer& controls, CxCorner& corner, const RECT* update = nullptr);
  // As above for each of `areas` in turn, through one memory DC; `clip` limits the drawing
  // to each area.
  void PaintHost(HDC target, const RECT& client, CxImg& bk_image, const Gdiplus::Color& bk_color,
                 CxContainer& controls, CxCorner& corner, const std::vector<RECT>& areas,
                 bool clip = true);

  // The window's update region as the rectangles it is made of (its bounds when it is made of
  // many), taken before BeginPaint validates it: a scroll's strip, a caret and a scroll bar are
  // painted each alone rather than the box around them. Empty when there is nothing to paint.
  static std::vector<RECT> UpdateAreas(HWND hwnd);

  // Runs draw on a memory DC over client, whose part in update (all of client without one) is
  // filled white first and then copied to target; draw gets that part. Nothing when it is empty
  // or no memory DC can be made.
  static void PaintThroughMemoryDC(HDC target, const RECT& client, const RECT* update,
                                   const std::function<void(HDC, const RECT&)>& draw);
  // As above for each of `areas` in turn, through one memory DC.
  static void PaintThroughMemoryDC(HDC target, const RECT& client, const std::vector<RECT>& areas,
                                   const std::function<void(HDC, const RECT&)>& draw);

  HWND notify_window_ = nullptr;

 private:
  bool mouse_entered_ = false;
};

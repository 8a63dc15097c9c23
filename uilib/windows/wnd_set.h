#pragma once

#include "platform/gfx/gdiplus.h"
#include "platform/win/win_types.h"
#include "uilib/base/rect.h"
#include "uilib/base/wnd_set_hooks.h"

// A window's settings: repaint-pending and auto-delete, DPI scaling of the creation rectangle,
// the background colour and how the background image is drawn. Deferred deletion deletes a
// window through this part. UI thread only.
class CxWndSet : public CxWndSetHooks {
 public:
  CxWndSet() = default;
  ~CxWndSet() override = default;

  bool IsDialog() override { return false; }
  // Sends WM_CLOSE while the window exists.
  LRESULT Close() override;
  virtual HWND GetHwnd() = 0;
  virtual bool GetDpiScale() { return dpi_scale_; }
  virtual void SetDpiScale(bool scale) { dpi_scale_ = scale; }

  void SetDpiFactor(float factor) { dpi_factor_ = factor; }
  float GetDpiFactor() const { return dpi_factor_; }
  // Returns the previous value.
  bool SetRepaintPending(bool pending);
  bool IsRepaintPending() const { return repaint_pending_; }
  void SetAutoDeleteFlag(bool on) { auto_delete_ = on; }
  bool IsAutoDelete() const { return auto_delete_; }
  void SetBkColor(const Gdiplus::Color& colour) { bk_colour_ = colour; }
  const Gdiplus::Color& GetBkColor() const { return bk_colour_; }
  void SetBkImageMode(int mode) { bk_image_mode_ = mode; }
  int GetBkImageMode() const { return bk_image_mode_; }
  void SetNineGridInsets(const CxRect& insets) { nine_grid_ = insets; }
  const CxRect& GetNineGridInsets() const { return nine_grid_; }

 private:
  float dpi_factor_ = 0.0f;
  bool repaint_pending_ = false;
  bool auto_delete_ = false;
  Gdiplus::Color bk_colour_{254, 255, 255, 255};
  bool dpi_scale_ = true;
  int bk_image_mode_ = 4;
  CxRect nine_grid_;
};

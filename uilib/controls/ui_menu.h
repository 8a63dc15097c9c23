#pragma once

#include "uilib/windows/ui_host.h"
#include "uilib/windows/wnd_impl.h"

// The window of one menu level: a popup host that reports its mouse leave and focus loss to
// its parent (the menu), and a double-clicked or entered item as an item click. UI thread only.
class CxUiMenu : public CxUiHost {
 public:
  explicit CxUiMenu(bool layered) : CxUiHost(layered) {}
  ~CxUiMenu() override = default;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  // The window the handlers report to (the host's notify window); reparent also makes it the
  // window's parent.
  void SetParent(HWND window, bool reparent) { SetNotifyWindow(window, reparent); }

 protected:
  // Each stops the message only when the parent took the report.
  LRESULT OnMenuMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMenuKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnItemActivate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
};

// Watches a window of a menu (while it subclasses it): its focus loss is reported to the
// target window as WM_KILLFOCUS (0, 0) and goes no further. UI thread only.
class CxMenuSubWindow : public CxWindowImpl {
 public:
  CxMenuSubWindow() = default;
  ~CxMenuSubWindow() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  void SetTarget(HWND target) { target_ = target; }
  HWND GetTarget() const { return target_; }

 private:
  HWND target_ = nullptr;
};

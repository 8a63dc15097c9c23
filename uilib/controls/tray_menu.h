#pragma once

#include "uilib/controls/menu.h"
#include "uilib/controls/tray.h"

// The tray icon's menu: "打开面板" (257) and "退出" (258) on the library's menu, made the tray's
// menu. A chosen entry and the menu's focus loss go to the tray; the tray hides the menu on the
// loss. UI thread only.
class CxTrayMenu : public ITrayMenu, public IMenuCallBack {
 public:
  explicit CxTrayMenu(CxTray* tray);

  // ITrayMenu: the rect is in device pixels; a non-zero data opens it with activation.
  void TrackPopup(const CxRect& rect, HWND owner, int data) override;
  void Hide() override { menu_.Hide(); }
  LRESULT OnMenuNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  CxMenu& GetMenu() { return menu_; }

 private:
  CxTray* tray_;
  CxMenu menu_;
};

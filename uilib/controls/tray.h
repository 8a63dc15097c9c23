#pragma once

#include <memory>

#include "platform/shell/notify_icon.h"
#include "uilib/windows/core_ui.h"
#include "uilib/controls/menu.h"
#include "uilib/controls/menu_callback.h"
#include "uilib/windows/wnd_messages.h"

// The tray icon's id (its callback message is WM_CXTRAY) and the two commands of its menu.
inline constexpr UINT kTrayIconId = 108;
inline constexpr int kTrayCommandOpenPanel = 257;
inline constexpr int kTrayCommandExit = 258;

// Receives the tray's commands.
class ITray {
 public:
  virtual void OnTrayCommand(int command) = 0;

 protected:
  ~ITray() = default;
};

// The program's icon in the notification area: a hidden window that receives the icon's
// clicks, turns a left click into command 257 for its owner and opens its menu at the cursor
// on a right click; a chosen menu item gives its control id as the command. UI thread only.
class CxTray : public CxCoreUi, public IMenuCallBack {
 public:
  CxTray();
  ~CxTray() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;

  // The menu and the hidden window, then the icon.
  void Create();
  // Builds the two menu items ("打开面板" 257, "退出" 258) and the menu's look once, then the
  // hidden window.
  void CreateMenu();
  // Creates the hidden 10 x 10 tool window when it does not exist yet.
  void CreateWindowOnce();
  // The result is not looked at by the program; FALSE when the icon could not be added.
  BOOL AddIcon();
  // FALSE when no icon was added.
  BOOL DeleteIcon();
  void SetOwner(ITray* owner) { owner_ = owner; }
  CxMenu& GetMenu() { return menu_; }

  // WM_CXTRAY: always handled; 1 for another icon id, else 0.
  LRESULT OnTrayNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  // The menu's notices: a chosen item (kMenuNotifyChosen, wParam the item) sends its command,
  // the focus loss (kMenuNotifyFocusLost) hides the menu. 0 for a chosen null item, else 1.
  LRESULT OnMenuNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // Where the menu opens for a cursor at (x, y) in screen pixels.
  static CxRect MenuRectAt(POINT cursor);

 private:
  struct IconDeleter {
    void operator()(GdiIcon* icon) const { DestroyIcon(icon); }
  };
  NOTIFYICONDATAW MakeRecord();

  ITray* owner_ = nullptr;
  CxMenu menu_;
  bool menu_built_ = false;
  std::unique_ptr<GdiIcon, IconDeleter> icon_;
};

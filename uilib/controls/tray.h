#pragma once

#include <memory>

#include "platform/shell/notify_icon.h"
#include "uilib/controls/core_ui.h"

class CxAncestor;

// The tray icon's callback message, its id and the two commands of its menu.
inline constexpr UINT WM_CXTRAY = 0x8002;
inline constexpr UINT kTrayIconId = 108;
inline constexpr int kTrayCommandOpenPanel = 257;
inline constexpr int kTrayCommandExit = 258;
// Menu notifications the tray acts on: an item was chosen, the menu lost the focus.
inline constexpr int kMenuItemChosen = 1425;
inline constexpr int kMenuLostFocus = 1426;

// Receives the tray's commands.
class ITray {
 public:
  virtual void OnTrayCommand(int command) = 0;

 protected:
  ~ITray() = default;
};

// The tray's menu as the tray drives it: opened at a rect already in device pixels, hidden.
class ITrayMenu {
 public:
  virtual void TrackPopup(const CxRect& rect, HWND owner, int data) = 0;
  virtual void Hide() = 0;

 protected:
  ~ITrayMenu() = default;
};

// The program's icon in the notification area: a hidden window that receives the icon's
// clicks, turns a left click into command 257 for its owner and opens its menu at the cursor
// on a right click; a chosen menu item gives its control id as the command. UI thread only.
class CxTray : public CxCoreUi {
 public:
  CxTray();
  ~CxTray() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;

  // The hidden window, then the icon.
  void Create();
  // Creates the hidden 10 x 10 tool window when it does not exist yet.
  void CreateWindowOnce();
  // The result is not looked at by the program; FALSE when the icon could not be added.
  BOOL AddIcon();
  // FALSE when no icon was added.
  BOOL DeleteIcon();
  void SetOwner(ITray* owner) { owner_ = owner; }
  // The menu a right click opens (not owned); without one a right click opens nothing.
  void SetMenu(ITrayMenu* menu) { menu_ = menu; }

  // WM_CXTRAY: always handled; 1 for another icon id, else 0.
  LRESULT OnTrayNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  // A notification of the menu: 0 for a chosen null item, else 1.
  int OnMenuNotify(int message, CxAncestor* item);
  // Where the menu opens for a cursor at (x, y) in screen pixels.
  static CxRect MenuRectAt(POINT cursor);

 private:
  struct IconDeleter {
    void operator()(GdiIcon* icon) const { DestroyIcon(icon); }
  };
  NOTIFYICONDATAW MakeRecord();

  ITray* owner_ = nullptr;
  ITrayMenu* menu_ = nullptr;
  std::unique_ptr<GdiIcon, IconDeleter> icon_;
};

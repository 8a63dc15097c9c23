#pragma once

#include <cstdint>
#include <map>

#include "uilib/windows/core_ui.h"
#include "uilib/controls/menu_callback.h"
#include "uilib/windows/message_filter.h"
#include "uilib/controls/ui_menu.h"

class CxListItem;
class CxListView;

// The library's owner-drawn popup menu. It keeps a table of items (the top level, and sub-items
// under an item) and, when shown, a topmost menu window per level holding a list view
// "CxMenuListView" of them. Its own window is an invisible coordinator that receives the menu
// windows' notifications and passes them to one IMenuCallBack. The top-level window takes the
// focus when shown with activation (a focusable borderless window); sub-menus never do. Owns
// its items. UI thread only.
class CxMenu : public CxCoreUi, public CxMessageFilter {
 public:
  CxMenu();
  ~CxMenu() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Adds a top-level item (owned) after the earlier ones; shown at once while the menu is open.
  void AddItem(CxListItem* item);
  // Adds an item (owned) to the sub-menu that opens beside `parent`.
  void AddSubItem(CxListItem* parent, CxListItem* item);
  // The first item of that control id only.
  void EnableItem(int id, bool enable);
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  // Deletes every item; hide false keeps the top-level window open with an empty list.
  void HideAll(bool hide);
  // rect: screen left and top; width and height in 96-DPI units unless the rect is scaled; a
  // height of 0 measures the content. openFlag (may be null) is true while the menu is open.
  void Show(bool show, const CxRect& rect, bool activate, bool* openFlag);
  // As Show for an owner window; without activation the owner's focus loss closes the menu.
  void TrackPopup(const CxRect& rect, HWND owner, bool activate, bool* openFlag);
  void Hide();
  // Stored for the menu windows, which load it when they are made; always true.
  bool SetBkImage(int id, const std::wstring& type) override;
  void SetCallBack(IMenuCallBack* callback) { callback_ = callback; }
  // x | y << 16 in 96-DPI units: the gap between a menu window's edge and its list.
  void SetPopupOffset(uint32_t packed);
  // Moves the top-level window onto the cursor monitor's work area (sideways onto the virtual
  // screen); on by default.
  void SetKeepOnScreen(bool keep) { keep_on_screen_ = keep; }
  // With keep-on-screen off: still moves it just onto the screen, sideways onto the virtual
  // screen and at the top and bottom onto the cursor's monitor whole, panels included. Off by
  // default.
  void SetKeepInsideScreen(bool keep) { keep_inside_screen_ = keep; }
  int GetState() const { return GetId(); }
  // The loop whose filters the menu joins (its keys and outside clicks); set before showing.
  void SetMessageLoop(CxMessageLoop* loop) { message_loop_ = loop; }
  void SetMaxHeight(int height) { max_height_ = height; }

  // The open top-level menu window, null when closed.
  CxUiMenu* GetMenuWindow();
  // The open sub-menu window of an item, null when none.
  CxUiMenu* GetSubMenuWindow(CxListItem* item);
  // Whether hwnd is one of the open menu windows.
  bool IsMenuWindow(HWND hwnd) const;
  // Hides the menu unless the cursor is over one of its windows; true when it hid it.
  bool HideIfCursorOutside();

 private:
  using Key = uintptr_t;
  static constexpr Key kTopKey = 1;
  struct MenuWindow {
    HWND hwnd = nullptr;
    CxUiMenu* window = nullptr;
  };

  static Key KeyOf(CxAncestor* item) { return reinterpret_cast<Key>(item); }
  void ShowAt(const CxRect& rect, bool activate);
  // A new list of the items under key, in the order they were added.
  CxListView* MakeList(Key key);
  void FillList(CxListView* list, Key key);
  // A new menu window, created and entered under key.
  CxUiMenu* MakeMenuWindow(Key key, const CxRect& rect, DWORD exStyle);
  // Puts the list into the window, inset from its edges.
  void PlaceList(CxUiMenu* window, CxListView* list);
  CxUiMenu* CloseSubMenus(bool all);
  void DestroyMenuWindows();
  void OpenSubMenu(CxListItem* item);
  void CloseSubMenuOf(CxListItem* item);
  // The sub-menu window of key, or one opened from it, has the pointer.
  bool CursorInsideTree(Key key) const;
  // Closes the sub-menu window of key and every one opened from it.
  void CloseSubMenuTree(Key key);
  bool HandleAccelerator(UINT key);
  bool HandleNavKey(HWND hwnd, UINT key);
  CxListView* ListOf(HWND hwnd) const;
  // The list a menu window shows.
  static CxListView* ListIn(CxUiMenu* window);
  bool CursorInside(HWND hwnd) const;
  CxListItem* FindItem(CxAncestor* control) const;
  // The item a list or host message names, when it is one of the menu's.
  CxListItem* ItemOf(WPARAM wParam);

  LRESULT OnMenuCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMenuDestroy(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnKeyDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHideMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnItemChosen(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFocusLost(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHotItem(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMenuMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRestoreFocus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOwnerKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  int max_height_ = 9999;
  HWND saved_focus_ = nullptr;
  HWND owner_ = nullptr;
  bool* open_flag_ = nullptr;
  bool activate_ = true;
  bool keep_on_screen_ = true;
  bool keep_inside_screen_ = false;
  int item_counter_ = 0;
  int inset_x_;
  int inset_y_;
  int left_reach_ = 5;
  int bk_image_id_ = -1;
  std::wstring bk_image_type_;
  std::wstring bk_image_path_;
  IMenuCallBack* callback_ = nullptr;
  std::map<Key, MenuWindow> windows_;
  std::multimap<Key, CxListItem*> items_;
  CxMessageLoop* message_loop_ = nullptr;
  CxMenuSubWindow sub_window_;
};

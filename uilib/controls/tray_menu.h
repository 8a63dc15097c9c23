#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "uilib/base/rect.h"
#include "uilib/controls/list_item.h"
#include "uilib/controls/list_view.h"
#include "uilib/controls/ui_host.h"

// The tray's menu as the tray drives it: opened at a rect already in device pixels, hidden.
class ITrayMenu {
 public:
  virtual void TrackPopup(const CxRect& rect, HWND owner, int data) = 0;
  virtual void Hide() = 0;

 protected:
  ~ITrayMenu() = default;
};

// A one-level popup menu of list items for the tray: a layered, topmost, focusable popup host
// holding a list of the items. A chosen item and the loss of the focus reach the receiver as
// (WM_CXHOST_ITEMCLICK, item) and (WM_CXHOST_KILLFOCUS, null); choosing an item hides the menu.
// The menu owns its items; each popup makes its window and hiding closes it. UI thread only.
class CxTrayMenu : public CxUiHost, public ITrayMenu {
 public:
  using Receiver = std::function<int(int message, CxAncestor* item)>;

  CxTrayMenu();
  ~CxTrayMenu() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  // Takes the item (numbered in order, focusable) to the end of the menu.
  void AddItem(std::unique_ptr<CxListItem> item);
  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
  // The background image of every popup (a closed window lets its image go); true.
  bool SetBkImage(int id, const std::wstring& type) override;
  // Shows the menu with its top-left at the rect's, the rect's width and at least its height
  // (none when negative); the items decide the rest.
  void TrackPopup(const CxRect& rect, HWND owner, int data) override;
  void Hide() override;
  bool IsOpen();
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  CxListItem* GetItem(int index) const { return items_[index].get(); }
  CxListView& GetList() { return list_; }

 private:
  std::vector<std::unique_ptr<CxListItem>> items_;
  CxListView list_;
  Receiver receiver_;
  int bkImageId_ = -1;
  std::wstring bkImageType_;
};

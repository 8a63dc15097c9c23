/*
 * Builds, places and destroys the menu windows and the list inside each. ShowAt handles the top
 * level and OpenSubMenu a level beside an item; both make a list, size it, create the window and
 * then place the list in it. windows_ and items_ share their keys, kTopKey or the parent item's
 * address, so an open tree can be walked from any level. Before a menu window is destroyed here
 * its list is released, because the items belong to the menu and go into a new list next time.
 */
#include "uilib/controls/menu.h"

#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/base/monitor.h"
#include "uilib/controls/list_item.h"
#include "uilib/controls/list_view.h"
#include "uilib/controls/menu_place.h"
#include "uilib/controls/ui_menu.h"

namespace {

constexpr wchar_t kMenuListName[] = L"CxMenuListView";

bool AddedEarlier(CxAncestor* a, CxAncestor* b) {
  return a != nullptr && b != nullptr && a->GetOrder() < b->GetOrder();
}

// Takes the list out of its window and empties it; the items belong to the menu.
void ReleaseList(CxListView* list) {
  if (list == nullptr) return;
  list->Detach();
  list->SetParent(nullptr);
  while (list->GetItemCount() > 0) list->RemoveItem(list->GetItem(0), true);
}

}  // namespace

CxUiMenu* CxMenu::GetMenuWindow() {
  auto found = windows_.find(kTopKey);
  // An entry can outlast its window, so the stored pointer is handed out only while the handle is
  // still alive.
  if (found == windows_.end() || !IsWindow(found->second.hwnd)) return nullptr;
  return found->second.window;
}

CxUiMenu* CxMenu::GetSubMenuWindow(CxListItem* item) {
  auto found = windows_.find(KeyOf(item));
  if (found == windows_.end() || !IsWindow(found->second.hwnd)) return nullptr;
  return found->second.window;
}

CxListView* CxMenu::ListIn(CxUiMenu* window) {
  return dynamic_cast<CxListView*>(window->FindByName(kMenuListName, false));
}

CxListView* CxMenu::ListOf(HWND hwnd) const {
  for (const auto& [key, entry] : windows_) {
    if (entry.hwnd == hwnd && IsWindow(hwnd)) {
      return ListIn(entry.window);
    }
  }
  return nullptr;
}

void CxMenu::FillList(CxListView* list, Key key) {
  list->SetScrollBarWidth(0);
  list->SetScrollFlags(0);
  // Items with equal keys keep the order in which they were added.
  auto [first, last] = items_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    it->second->SetFocusable(true);
    list->InsertItemAfter(it->second, nullptr);
  }
}

CxListView* CxMenu::MakeList(Key key) {
  auto* list = new CxListView();
  // The same items are put into a new list each time a level opens, so the list must not delete
  // them. The list itself is the caller's until PlaceList adds it to a window.
  list->SetOwnsItems(false);
  list->SetName(kMenuListName);
  list->SetBkImages(-1, L"", -1, L"", -1, L"", -1, L"");
  FillList(list, key);
  list->SortItems(false, AddedEarlier);
  return list;
}

CxUiMenu* CxMenu::MakeMenuWindow(Key key, const CxRect& rect, DWORD exStyle) {
  auto* window = new CxUiMenu(true);
  window->SetAutoDeleteFlag(true);
  window->SetAutoDelete(nullptr, true);
  // An image file takes precedence over an image id; -1 means no id.
  if (!bk_image_path_.empty()) {
    window->SetBkImageFile(bk_image_path_);
  } else if (bk_image_id_ != -1) {
    window->SetBkImagePng(bk_image_id_);
  }
  window->SetBkImageMode(GetBkImageMode());
  // The coordinator has to exist by now, or the window would have nowhere to send its notices.
  window->SetNotifyWindow(m_hWnd, false);
  // The rect is already in device pixels.
  window->SetDpiScale(false);
  const HWND hwnd = window->Create(nullptr, rect.ToRect(), L"", WS_POPUP, exStyle);
  if (hwnd == nullptr) return nullptr;
  // Entered only once the window exists, so a failed creation leaves the table as it was.
  windows_[key] = MenuWindow{hwnd, window};
  return window;
}

void CxMenu::PlaceList(CxUiMenu* window, CxListView* list) {
  window->AddControl(list, true);
  RECT client{};
  // The list is sized from the client area, so the window must already have its final size. A
  // client area of 200 by 312 with insets 5 and 6 gives a list from 5, 6 to 195, 306.
  GetClientRect(window->m_hWnd, &client);
  const CxRect rect(client.left + inset_x_, client.top + inset_y_, client.right - inset_x_,
                    client.bottom - inset_y_, true);
  list->SetRect(&rect, false);
  const CxRect pos(inset_x_, inset_y_, 0, 0, true);
  list->SetPos(&pos, false);
  list->SetNeedLayout(true, false);
  window->Invalidate();
}

void CxMenu::ShowAt(const CxRect& request, bool activate) {
  CxRect rect = MenuRequestRect(request, ScaleByDpi(left_reach_));
  // Showing an open menu again closes its sub-menus but reuses the top window and its list. If the
  // coordinator, the window or the list is gone, everything is built anew.
  CxUiMenu* window = CloseSubMenus(false);
  CxListView* list = nullptr;
  if (window != nullptr && m_hWnd != nullptr && IsWindow(m_hWnd)) {
    list = ListOf(window->m_hWnd);
  }
  if (list == nullptr) {
    DestroyMenuWindows();
    // Taken before any menu window appears, since an activated one takes the focus.
    saved_focus_ = GetFocus();
    if (open_flag_ != nullptr) *open_flag_ = true;
    list = MakeList(kTopKey);
    if (m_hWnd == nullptr || !IsWindow(m_hWnd)) {
      // The coordinator is made first: the owner's subclass targets its handle and the menu window
      // sends its notices there.
      m_hWnd = nullptr;
      SetDpiScale(false);
      CxCoreUi::Create(nullptr, RECT{0, 0, 10, 10}, L"", WS_POPUP | WS_CLIPCHILDREN,
                       WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    }
    if (owner_ != nullptr && !activate) {
      sub_window_.SetTarget(m_hWnd);
      sub_window_.SubclassWindow(owner_);
    }
    window = MakeMenuWindow(kTopKey, rect, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    if (window == nullptr) {
      // No window has taken the list over yet, so it is deleted here; its items stay with the
      // menu.
      delete list;
      return;
    }
  }
  // A bottom of 0 also asks for measuring, whatever the top is. The screen height only gives the
  // content room: 240 measured with an inset of 6 makes the window 252 high.
  if (request.bottom == 0 || request.Height() == 0) {
    CxRect measureRect = rect;
    measureRect.bottom = GetSystemMetrics(SM_CYSCREEN);
    const int measured = list->CalcContentHeight(measureRect);
    rect.bottom = rect.top + MenuWindowHeight(measured, max_height_, inset_y_);
  }
  // Fitting comes after measuring because the move up from the bottom depends on the final height.
  if (keep_on_screen_) {
    rect = FitMenuRect(rect, GetCursorMonitorWorkRect(), GetVirtualScreenRect());
  } else if (keep_inside_screen_) {
    rect = FitMenuRect(rect, GetCursorMonitorRect(), GetVirtualScreenRect());
  }
  SetWindowPos(window->m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
               SWP_NOACTIVATE | SWP_NOZORDER);
  PlaceList(window, list);
  ShowWindow(window->m_hWnd, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (activate) SetForegroundWindow(window->m_hWnd);
}

CxUiMenu* CxMenu::CloseSubMenus(bool all) {
  MenuWindow top;
  for (auto& [key, entry] : windows_) {
    if (!IsWindow(entry.hwnd)) continue;
    // The top list keeps its items unless all is set, which lets ShowAt use it again and HideAll
    // empty it.
    if (key != kTopKey || all) {
      ReleaseList(ListIn(entry.window));
    }
    if (key == kTopKey) {
      top = entry;
    } else {
      DestroyWindow(entry.hwnd);
    }
  }
  // Rebuilding the table from the top entry alone also drops entries whose windows had already
  // gone. The result is null when no top window is left.
  windows_.clear();
  if (top.hwnd == nullptr) return nullptr;
  windows_[kTopKey] = top;
  return top.window;
}

void CxMenu::DestroyMenuWindows() {
  // Taken out first: destroying a window may bring focus and leave notices back here.
  std::map<Key, MenuWindow> windows;
  windows.swap(windows_);
  for (auto& [key, entry] : windows) {
    if (!IsWindow(entry.hwnd)) continue;
    ReleaseList(ListIn(entry.window));
    DestroyWindow(entry.hwnd);
  }
  // The coordinator goes after the menu windows, which still send it notices while they close.
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  sub_window_.UnsubclassWindow();
}

void CxMenu::OpenSubMenu(CxListItem* item) {
  const Key key = KeyOf(item);
  // An item without sub-items has nothing to open, and a sub-menu already open is left as it is.
  if (items_.count(key) == 0 || GetSubMenuWindow(item) != nullptr) return;
  HWND itemWindow = item->GetOwnerHwnd();
  if (!IsMenuWindow(itemWindow)) return;
  CxListView* list = MakeList(key);
  const CxRect* itemRect = item->GetRect();
  POINT corner{itemRect->left, itemRect->top};
  // The item's rect is relative to its menu window, while PlaceSubMenu works in screen
  // coordinates: an item at 5, 30 in a window at 400, 200 starts at 405, 230.
  ClientToScreen(itemWindow, &corner);
  const CxRect onScreen(corner.x, corner.y, corner.x + itemRect->Width(),
                        corner.y + itemRect->Height(), true);
  CxRect measureRect = onScreen;
  measureRect.bottom = GetSystemMetrics(SM_CYSCREEN);
  const int height = list->CalcContentHeight(measureRect) + 2 * inset_y_;
  RECT workArea{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  const CxRect rect = PlaceSubMenu(onScreen, height, CxRect(workArea, true));
  CxUiMenu* window = MakeMenuWindow(key, rect, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  // As in ShowAt, the list still belongs to this method when no window could be made.
  if (window == nullptr) {
    delete list;
    return;
  }
  SetWindowPos(window->m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
               SWP_NOACTIVATE | SWP_NOZORDER);
  PlaceList(window, list);
  ShowWindow(window->m_hWnd, SW_SHOWNOACTIVATE);
}

void CxMenu::CloseSubMenuOf(CxListItem* item) {
  if (windows_.count(KeyOf(item)) == 0) return;
  if (!CursorInsideTree(KeyOf(item))) {
    CloseSubMenuTree(KeyOf(item));
    return;
  }
  // The pointer has moved into the sub-menu, so that stays open and its parent item is selected
  // again in the list it came from.
  if (CxListView* list = ListOf(item->GetOwnerHwnd())) list->SelectItem(item);
}

bool CxMenu::CursorInsideTree(Key key) const {
  auto found = windows_.find(key);
  // A key without a window ends the search there, so the recursion follows only open sub-menus.
  if (found == windows_.end()) return false;
  if (CursorInside(found->second.hwnd)) return true;
  auto [first, last] = items_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (CursorInsideTree(KeyOf(it->second))) return true;
  }
  return false;
}

void CxMenu::CloseSubMenuTree(Key key) {
  auto found = windows_.find(key);
  if (found == windows_.end()) return;
  // The entry is copied and erased before anything closes, so messages sent during DestroyWindow
  // no longer find this level. Deeper levels close first, then this one.
  const MenuWindow entry = found->second;
  windows_.erase(found);
  // Sub-menus opened from this one's items go with it.
  auto [first, last] = items_.equal_range(key);
  for (auto it = first; it != last; ++it) CloseSubMenuTree(KeyOf(it->second));
  if (IsWindow(entry.hwnd)) {
    ReleaseList(ListIn(entry.window));
    DestroyWindow(entry.hwnd);
  }
}

/*
 * Keeps the menu's items and turns window messages, keys and clicks into callbacks and into
 * opening or closing menu windows. Items lie in a multimap under kTopKey or under their parent's
 * address. Show and TrackPopup store the activation and open flag before ShowAt builds the
 * windows. From then on notifications arrive through ProcessWindowMessage, while keys and outside
 * clicks arrive through PreTranslateMessage, which the message loop calls between the
 * coordinator's WM_CREATE and WM_DESTROY. Hide resets the stored state and then takes the windows
 * down.
 */
#include "uilib/controls/menu.h"

#include <algorithm>

#include "platform/win/win.h"
#include "uilib/base/delay_delete.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/item_message.h"
#include "uilib/controls/list_item.h"
#include "uilib/controls/list_view.h"
#include "uilib/controls/ui_menu.h"
#include "uilib/windows/wnd_messages.h"

CxMenu::CxMenu() : inset_x_(ScaleByDpi(5)), inset_y_(ScaleByDpi(6)) {}

CxMenu::~CxMenu() {
  // Destroyed while this object can still handle WM_DESTROY, which takes the menu out of the
  // loop's filters. HideAll then frees the items once the lists have let go of them.
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  HideAll(true);
}

bool CxMenu::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                  DWORD mapId) {
  // The coordinator passes nothing on to the window base: it is never shown and hosts nothing.
  if (mapId != 0) return false;
  CxMsgMap map(msg, wParam, lParam, result);
  return map.On(WM_CREATE, this, &CxMenu::OnMenuCreate) ||
         map.On(WM_DESTROY, this, &CxMenu::OnMenuDestroy) ||
         map.On(WM_KEYDOWN, this, &CxMenu::OnKeyDown) ||
         map.On(WM_CXMENU_CLOSE, this, &CxMenu::OnHideMessage) ||
         map.On(kMenuNotifyFocusLost, this, &CxMenu::OnFocusLost) ||
         map.On(kMenuNotifyChosen, this, &CxMenu::OnItemChosen) ||
         map.On(kMenuNotifyHotItem, this, &CxMenu::OnHotItem) ||
         map.On(kMenuNotifyMouseLeave, this, &CxMenu::OnMenuMouseLeave) ||
         map.On(WM_CXMENU_SETFOCUS, this, &CxMenu::OnRestoreFocus) ||
         map.On(WM_KILLFOCUS, this, &CxMenu::OnOwnerKillFocus);
}

void CxMenu::AddItem(CxListItem* item) {
  if (item == nullptr) return;
  item->SetOrder(item_counter_++);
  items_.emplace(kTopKey, item);
  // GetMenuWindow is asked first so that operator[] cannot add an empty entry for a closed menu.
  // When closed the list is null, and the item waits in items_ until MakeList picks it up.
  CxListView* list = ListOf(GetMenuWindow() != nullptr ? windows_[kTopKey].hwnd : nullptr);
  if (list == nullptr) return;
  item->SetFocusable(true);
  list->InsertItemAfter(item, nullptr);
  // Sorting by the running order number puts the new item last, wherever the insert placed it.
  list->SortItems(false, [](CxAncestor* a, CxAncestor* b) {
    return a != nullptr && b != nullptr && a->GetOrder() < b->GetOrder();
  });
  list->SetNeedLayout(true, false);
}

// The parent's address is the key, so the parent has to stay in the menu as long as its sub-items.
// A sub-menu already open does not gain the item; it appears when the sub-menu is next opened.
void CxMenu::AddSubItem(CxListItem* parent, CxListItem* item) {
  if (parent == nullptr || item == nullptr) return;
  item->SetOrder(item_counter_++);
  items_.emplace(KeyOf(parent), item);
}

void CxMenu::EnableItem(int id, bool enable) {
  // The map runs in key order and kTopKey is 1, below the address of a real item, so a top-level
  // item wins over a sub-item with the same id.
  for (auto& [key, item] : items_) {
    if (item->GetId() == id) {
      item->SetEnable(enable);
      return;
    }
  }
}

void CxMenu::HideAll(bool hide) {
  if (hide) {
    Hide();
  } else {
    CloseSubMenus(true);
  }
  // The items go only after Hide or CloseSubMenus has emptied the lists, which would otherwise
  // still point at them. With no item left, the order numbers can start again at 0.
  for (auto& [key, item] : items_) DelayDeleteControl(item);
  items_.clear();
  item_counter_ = 0;
}

void CxMenu::Show(bool show, const CxRect& rect, bool activate, bool* openFlag) {
  if (!show) {
    Hide();
    return;
  }
  activate_ = activate;
  open_flag_ = openFlag;
  ShowAt(rect, activate);
}

void CxMenu::TrackPopup(const CxRect& rect, HWND owner, bool activate, bool* openFlag) {
  owner_ = owner;
  activate_ = activate;
  open_flag_ = openFlag;
  ShowAt(rect, activate);
}

void CxMenu::Hide() {
  // The caller's flag is written while its pointer is still held. All state is then cleared before
  // the windows go, because destroying them can send focus messages back here: a nested Hide finds
  // no flag to write, and OnRestoreFocus finds no window to focus.
  if (open_flag_ != nullptr) *open_flag_ = false;
  activate_ = true;
  saved_focus_ = nullptr;
  owner_ = nullptr;
  open_flag_ = nullptr;
  DestroyMenuWindows();
}

bool CxMenu::SetBkImage(int id, const std::wstring& type) {
  bk_image_id_ = id;
  bk_image_type_ = type;
  return true;
}

void CxMenu::SetPopupOffset(uint32_t packed) {
  // The low word is x and the high word y: 0x00060005 gives 5 and 6 before scaling.
  inset_x_ = static_cast<int16_t>(ScaleByDpi(static_cast<int>(packed & 0xFFFF)));
  inset_y_ = static_cast<int16_t>(ScaleByDpi(static_cast<int>(packed >> 16)));
}

bool CxMenu::IsMenuWindow(HWND hwnd) const {
  if (hwnd == nullptr) return false;
  return std::any_of(windows_.begin(), windows_.end(),
                     [hwnd](const auto& entry) { return entry.second.hwnd == hwnd; });
}

bool CxMenu::CursorInside(HWND hwnd) const {
  RECT rect{};
  POINT cursor{};
  if (!IsWindow(hwnd) || !GetWindowRect(hwnd, &rect) || !GetCursorPos(&cursor)) return false;
  // Right and bottom edges are outside: a window from 100 to 200 holds 100 but not 200. A dead
  // window or a failed query counts as outside too.
  return cursor.x >= rect.left && cursor.x < rect.right && cursor.y >= rect.top &&
         cursor.y < rect.bottom;
}

bool CxMenu::HideIfCursorOutside() {
  for (const auto& [key, entry] : windows_) {
    if (CursorInside(entry.hwnd)) return false;
  }
  Hide();
  return true;
}

CxListItem* CxMenu::ItemOf(WPARAM wParam) {
  // Only a pinned item is used, and only one of this menu's own (the menu's items are list items).
  CxAncestor* taken = ItemOfMessage(m_hWnd, wParam);
  return taken != nullptr ? FindItem(taken) : nullptr;
}

CxListItem* CxMenu::FindItem(CxAncestor* control) const {
  for (const auto& [key, item] : items_) {
    // Only addresses are compared and the control is never dereferenced, so an unknown one simply
    // yields null.
    if (item == control) return item;
  }
  return nullptr;
}

BOOL CxMenu::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYUP && IsMenuWindow(msg->hwnd)) {
    const UINT key = static_cast<UINT>(msg->wParam);
    // Accelerators come before navigation. HandleNavKey returns true for every key, so no key-up
    // on a menu window travels further.
    if (HandleAccelerator(key)) return TRUE;
    return HandleNavKey(msg->hwnd, key) ? TRUE : FALSE;
  }
  // The key-up moves and chooses; the key-down must not reach the list under the pointer as
  // well, or every press would move twice.
  if (msg->message == WM_KEYDOWN && IsMenuWindow(msg->hwnd) &&
      (msg->wParam == VK_UP || msg->wParam == VK_DOWN || msg->wParam == VK_RETURN)) {
    return TRUE;
  }
  if (msg->message == WM_LBUTTONDOWN && m_hWnd != nullptr && IsWindow(m_hWnd)) {
    // A click that closes the menu is swallowed and does not reach what lies under it; one inside
    // a menu window goes on to that window.
    return HideIfCursorOutside() ? TRUE : FALSE;
  }
  return FALSE;
}

bool CxMenu::HandleAccelerator(UINT key) {
  for (const auto& [k, item] : items_) {
    const int tag = item->GetMenuTag();
    // Letter key codes are upper-case ASCII, and adding 32 gives the lower-case letter: the A key
    // is 65 and matches a tag of 65 or 97. Tag 0 means no accelerator. Sub-items match even while
    // their sub-menu is closed.
    if (tag != 0 && (tag == static_cast<int>(key) || tag == static_cast<int>(key) + 32)) {
      bool handled = true;
      if (callback_ != nullptr) {
        callback_->OnMenuNotify(kMenuNotifyChosen, reinterpret_cast<WPARAM>(item), 0, handled);
      }
      // Returns straight after the callback, so the loop does not go on over a map the callback
      // may have emptied.
      return true;
    }
  }
  return false;
}

bool CxMenu::HandleNavKey(HWND hwnd, UINT key) {
  CxListView* list = ListOf(hwnd);
  if (list != nullptr) {
    if (key == VK_RETURN) {
      int handled = 1;
      // Replays the key-down that PreTranslateMessage kept from the list.
      list->OnMessage(WM_KEYDOWN, VK_RETURN, 0, &handled);
    } else if (key == VK_UP) {
      list->SelectPrev();
    } else if (key == VK_DOWN) {
      list->SelectNext();
    }
  }
  return true;
}

LRESULT CxMenu::OnMenuCreate(UINT, WPARAM, LPARAM, bool& handled) {
  // OnMenuDestroy leaves through the same pointer, so the loop must not be changed while the
  // coordinator window exists.
  if (message_loop_ != nullptr) message_loop_->AddMessageFilter(this);
  handled = false;
  return 0;
}

LRESULT CxMenu::OnMenuDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  if (message_loop_ != nullptr) message_loop_->RemoveMessageFilter(this);
  handled = false;
  return 0;
}

LRESULT CxMenu::OnKeyDown(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT CxMenu::OnHideMessage(UINT, WPARAM, LPARAM, bool&) {
  Hide();
  return 0;
}

LRESULT CxMenu::OnItemChosen(UINT msg, WPARAM wParam, LPARAM, bool&) {
  CxListItem* item = ItemOf(wParam);
  if (callback_ == nullptr || item == nullptr) return 0;
  bool handled = true;
  callback_->OnMenuNotify(msg, reinterpret_cast<WPARAM>(item), reinterpret_cast<LPARAM>(m_hWnd),
                          handled);
  return 1;
}

LRESULT CxMenu::OnFocusLost(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  if (callback_ == nullptr) return 0;
  // Focus moving between the menu's own windows is no loss.
  if (IsMenuWindow(GetFocus())) return 1;
  bool handled = true;
  // The owner hears of the loss while the menu windows still exist; hiding comes after.
  callback_->OnMenuNotify(msg, wParam, lParam, handled);
  HideIfCursorOutside();
  return 1;
}

LRESULT CxMenu::OnHotItem(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  CxListItem* item = ItemOf(wParam);
  if (callback_ == nullptr) return 0;
  bool handled = true;
  // The owner is told even when the item is not one of the menu's, with a wParam of 0; only a
  // known item opens or closes a sub-menu.
  callback_->OnMenuNotify(msg, reinterpret_cast<WPARAM>(item), lParam, handled);
  if (item == nullptr) return 0;
  if (lParam != 0) {
    OpenSubMenu(item);
  } else {
    CloseSubMenuOf(item);
  }
  return 1;
}

LRESULT CxMenu::OnMenuMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  if (callback_ == nullptr) return 0;
  bool handled = true;
  callback_->OnMenuNotify(msg, wParam, lParam, handled);
  const auto hwnd = reinterpret_cast<HWND>(wParam);
  // wParam is used as a window only once it is known to be one of the menu's.
  if (!IsMenuWindow(hwnd)) return 0;
  if (CursorInside(hwnd)) return 1;
  CxListView* list = ListOf(hwnd);
  auto* selected = list != nullptr ? FindItem(list->GetSelectedItem()) : nullptr;
  CxUiMenu* sub = selected != nullptr ? GetSubMenuWindow(selected) : nullptr;
  // The answer is 1 while the pointer is still in this window or has moved into the sub-menu of
  // its selected item, and 0 once it has left both.
  return sub != nullptr && CursorInside(sub->m_hWnd) ? 1 : 0;
}

LRESULT CxMenu::OnRestoreFocus(UINT, WPARAM, LPARAM, bool&) {
  if (saved_focus_ != nullptr && IsWindow(saved_focus_)) SetFocus(saved_focus_);
  return 0;
}

LRESULT CxMenu::OnOwnerKillFocus(UINT, WPARAM, LPARAM, bool&) {
  HideIfCursorOutside();
  return 0;
}

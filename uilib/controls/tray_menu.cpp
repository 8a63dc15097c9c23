/*
 * Runs a popup menu whose window is made anew for each showing while the items stay in the menu
 * object. A popup fills the list, sizes the window to the items, creates it and takes the focus. A
 * click posts the window's close and then calls the receiver; a focus loss only calls the
 * receiver, which decides whether to hide the menu.
 */
#include "uilib/controls/tray_menu.h"

#include <algorithm>

#include "platform/win/win.h"
#include "uilib/controls/item_message.h"
#include "uilib/controls/wnd_messages.h"

CxTrayMenu::CxTrayMenu() {
  // The menu owns the items; its list only shows them.
  list_.SetOwnsItems(false);
  list_.SetName(L"CxMenuListView");
  list_.SetAlign(kAlignStretchRight | kAlignStretchBottom);
  SetLayered(true);
}

CxTrayMenu::~CxTrayMenu() {
  // This runs before the members are destroyed, so the window goes while the list it shows still
  // exists.
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

bool CxTrayMenu::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& result, DWORD mapId) {
  if (mapId == 0 && msg == WM_CXLIST_CLICK) {
    CxAncestor* item = TakeItemMessage(m_hWnd, wParam);
    Hide();
    result = receiver_ && item != nullptr ? receiver_(WM_CXHOST_ITEMCLICK, item) : 0;
    return true;
  }
  if (mapId == 0 && msg == WM_KILLFOCUS) {
    result = receiver_ ? receiver_(WM_CXHOST_KILLFOCUS, nullptr) : 0;
    return true;
  }
  return CxUiHost::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

void CxTrayMenu::AddItem(std::unique_ptr<CxListItem> item) {
  if (!item) return;
  item->SetOrder(static_cast<int>(items_.size()) + 1);
  item->SetFocusable(true);
  list_.InsertItem(item.get(), -1);
  items_.push_back(std::move(item));
}

bool CxTrayMenu::SetBkImage(int id, const std::wstring& type) {
  bkImageId_ = id;
  bkImageType_ = type;
  return true;
}

void CxTrayMenu::TrackPopup(const CxRect& rect, HWND, int) {
  // Every popup gets a fresh window; the items stay the menu's.
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  int content = 0;
  for (const auto& item : items_) {
    list_.InsertItem(item.get(), -1);
    content += item->GetHeight();
  }
  // With two items of height 30, a rect height of -5 gives 60 and one of 100 stays 100.
  const int height = std::max(std::max(rect.Height(), 0), content);
  AddControl(&list_, false);
  // The base version is named because the override here only stores the id and type.
  if (bkImageId_ != -1) CxCoreUi::SetBkImage(bkImageId_, bkImageType_);
  const RECT at{rect.left, rect.top, rect.left + rect.Width(), rect.top + height};
  if (Create(nullptr, at, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST) ==
      nullptr) {
    return;
  }
  // The menu must hold the focus, or no WM_KILLFOCUS would tell of a click elsewhere.
  SetForegroundWindow(m_hWnd);
  SetFocus(m_hWnd);
  LayoutControls();
  RequestPaint();
}

void CxTrayMenu::Hide() {
  // Closed through the queue: Hide runs inside the window's own handlers too.
  if (m_hWnd != nullptr) PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

bool CxTrayMenu::IsOpen() { return m_hWnd != nullptr && IsWindowVisible(m_hWnd); }

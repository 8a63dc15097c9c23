/*
 * Puts an icon in the notification area and turns its mouse messages and the choices in its menu
 * into commands for one owner. The window has to exist before the icon is added, because the
 * icon's record carries the window handle that gets the callbacks. A right click opens the menu
 * with this window as its owner, and the menu answers through the callback interface. While no
 * owner is set, clicks and choices send no command.
 */
#include "uilib/controls/tray.h"

#include <cwchar>

#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/ancestor.h"
#include "uilib/controls/list_item.h"
#include "uilib/windows/msg_map.h"

namespace {

constexpr wchar_t kTrayTip[] = L"Orvane无线投屏";
constexpr DWORD kRecordSize = 956;

}  // namespace

CxTray::CxTray() = default;

CxTray::~CxTray() = default;

bool CxTray::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                  LRESULT& result, DWORD mapId) {
  // Only map 0 holds the tray's own message; what is not handled here goes on to the base window.
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    if (map.On(WM_CXTRAY, this, &CxTray::OnTrayNotify)) return true;
  }
  return CxCoreUi::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

void CxTray::Create() {
  CreateMenu();
  AddIcon();
}

void CxTray::CreateMenu() {
  if (!menu_built_) {
    menu_built_ = true;
    struct Entry {
      int id;
      const wchar_t* text;
      const wchar_t* name;
    };
    for (const Entry& entry : {Entry{kTrayCommandOpenPanel, L"打开面板", L""},
                               Entry{kTrayCommandExit, L"退出", L"ScreenShot"}}) {
      auto* item = new CxListItem();
      item->SetId(entry.id);
      item->SetText(entry.text, false);
      item->SetName(entry.name);
      const CxRect rect(0, 0, 100, 30);
      item->SetRect(&rect, true);
      item->SetImageMode(4);
      item->SetTextRect(CxRect(30, 0, 0, 0), true);
      if (entry.id == kTrayCommandExit) item->SetIconPos(5, 0);
      // Only the hovered, pressed or disabled item shows the light blue, from 22 px in.
      item->SetBkColors(0x003CB8FE, 0xFE3CB8FE, 0xFE3CB8FE, 0xFE3CB8FE);
      item->SetBkMargins(CxRect(22, 0, 0, 0));
      menu_.AddItem(item);
    }
    menu_.SetCallBack(this);
    menu_.SetBkImage(111, L"PNG");
    menu_.SetBkImageMode(7);
    // The menu opens above the icon, which sits at the screen's edge: the work area leaves the
    // panel out and would lift the menu off the icon. The screen's own edges still hold it, so
    // an icon at the right or top edge shows the whole menu.
    menu_.SetKeepOnScreen(false);
    menu_.SetKeepInsideScreen(true);
  }
  CreateWindowOnce();
}

void CxTray::CreateWindowOnce() {
  if (m_hWnd != nullptr) return;
  CxCoreUi::Create(nullptr, RECT{0, 0, 10, 10}, L"", WS_POPUP, WS_EX_TOOLWINDOW);
}

// Adding and deleting both build their record here, since the shell knows an icon by window handle
// plus id and the two calls must name the same pair. The icon is loaded on first use and kept, so
// later records reuse the handle that icon_ owns.
NOTIFYICONDATAW CxTray::MakeRecord() {
  if (!icon_) icon_.reset(LoadIconW(nullptr, kTrayIconId));
  NOTIFYICONDATAW record;
  record.cbSize = kRecordSize;
  record.hWnd = m_hWnd;
  record.uID = kTrayIconId;
  // The flags tell the shell which members are filled in: callback message, icon and tip.
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = WM_CXTRAY;
  record.hIcon = icon_.get();
  wcsncpy(record.szTip, kTrayTip, 127);
  return record;
}

BOOL CxTray::AddIcon() {
  NOTIFYICONDATAW record = MakeRecord();
  return Shell_NotifyIconW(NIM_ADD, &record);
}

BOOL CxTray::DeleteIcon() {
  NOTIFYICONDATAW record = MakeRecord();
  return Shell_NotifyIconW(NIM_DELETE, &record);
}

CxRect CxTray::MenuRectAt(POINT cursor) {
  // At a scale of 1 a cursor at (500, 1000) gives left 500, top 928 and right 620.
  return CxRect(cursor.x, cursor.y - ScaleByDpi(72), cursor.x + ScaleByDpi(120), 0, false);
}

LRESULT CxTray::OnTrayNotify(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (wParam != kTrayIconId) return 1;
  // lParam carries the mouse message; anything but the two button releases is ignored with result
  // 0.
  if (lParam == WM_LBUTTONUP) {
    if (owner_ != nullptr) owner_->OnTrayCommand(kTrayCommandOpenPanel);
  } else if (lParam == WM_RBUTTONUP) {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    menu_.TrackPopup(MenuRectAt(cursor), m_hWnd, true, nullptr);
  }
  return 0;
}

LRESULT CxTray::OnMenuNotify(UINT msg, WPARAM wParam, LPARAM, bool&) {
  if (msg == kMenuNotifyChosen) {
    auto* item = reinterpret_cast<CxAncestor*>(wParam);
    if (item == nullptr) return 0;
    // Commands go by control id, never by name.
    const int id = item->GetId();
    if ((id == kTrayCommandOpenPanel || id == kTrayCommandExit) && owner_ != nullptr) {
      owner_->OnTrayCommand(id);
    }
  } else if (msg == kMenuNotifyFocusLost) {
    menu_.Show(false, CxRect(), false, nullptr);
  }
  return 1;
}

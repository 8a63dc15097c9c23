#include "uilib/controls/tray.h"

#include <cwchar>

#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/ancestor.h"
#include "uilib/controls/msg_map.h"

namespace {

constexpr wchar_t kTrayTip[] = L"Orvane无线投屏";
constexpr DWORD kRecordSize = 956;

}  // namespace

CxTray::CxTray() = default;

CxTray::~CxTray() = default;

bool CxTray::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                  LRESULT& result, DWORD mapId) {
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    if (map.On(WM_CXTRAY, this, &CxTray::OnTrayNotify)) return true;
  }
  return CxCoreUi::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

void CxTray::Create() {
  CreateWindowOnce();
  AddIcon();
}

void CxTray::CreateWindowOnce() {
  if (m_hWnd != nullptr) return;
  CxCoreUi::Create(nullptr, RECT{0, 0, 10, 10}, L"", WS_POPUP, WS_EX_TOOLWINDOW);
}

NOTIFYICONDATAW CxTray::MakeRecord() {
  if (!icon_) icon_.reset(LoadIconW(nullptr, kTrayIconId));
  NOTIFYICONDATAW record;
  record.cbSize = kRecordSize;
  record.hWnd = m_hWnd;
  record.uID = kTrayIconId;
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
  return CxRect(cursor.x, cursor.y - ScaleByDpi(72), cursor.x + ScaleByDpi(120), 0, false);
}

LRESULT CxTray::OnTrayNotify(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (wParam != kTrayIconId) return 1;
  if (lParam == WM_LBUTTONUP) {
    if (owner_ != nullptr) owner_->OnTrayCommand(kTrayCommandOpenPanel);
  } else if (lParam == WM_RBUTTONUP) {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    if (menu_ != nullptr) menu_->TrackPopup(MenuRectAt(cursor), m_hWnd, 1);
  }
  return 0;
}

int CxTray::OnMenuNotify(int message, CxAncestor* item) {
  if (message == kMenuItemChosen) {
    if (item == nullptr) return 0;
    // Commands go by control id, never by name.
    const int id = item->GetId();
    if ((id == kTrayCommandOpenPanel || id == kTrayCommandExit) && owner_ != nullptr) {
      owner_->OnTrayCommand(id);
    }
  } else if (message == kMenuLostFocus && menu_ != nullptr) {
    menu_->Hide();
  }
  return 1;
}

#include "uilib/controls/tray_menu.h"

#include "uilib/controls/list_item.h"

namespace {

constexpr int kEntryHeight = 30;

CxListItem* MakeEntry(int id, const wchar_t* text) {
  auto* entry = new CxListItem();
  entry->SetId(id);
  entry->SetText(text, false);
  entry->SetTextRect(CxRect(12, 0, 8, 0), true);
  entry->SetFixedHeight(kEntryHeight);
  entry->SetBkColors(0xFFFFFFFF, 0xFFE4EDF8, 0xFFCCDDF2, 0xFFFFFFFF);
  entry->SetSelectedBkColor(0xFFE4EDF8);
  return entry;
}

}  // namespace

CxTrayMenu::CxTrayMenu(CxTray* tray) : tray_(tray) {
  menu_.AddItem(MakeEntry(kTrayCommandOpenPanel, L"打开面板"));
  menu_.AddItem(MakeEntry(kTrayCommandExit, L"退出"));
  menu_.SetCallBack(this);
  if (tray_ != nullptr) tray_->SetMenu(this);
}

void CxTrayMenu::TrackPopup(const CxRect& rect, HWND owner, int data) {
  CxRect pixels = rect;
  pixels.SetScaled(true);
  menu_.TrackPopup(pixels, owner, data != 0, nullptr);
}

LRESULT CxTrayMenu::OnMenuNotify(UINT msg, WPARAM wParam, LPARAM, bool& handled) {
  if (msg != kMenuNotifyChosen && msg != kMenuNotifyFocusLost) {
    handled = false;
    return 0;
  }
  CxAncestor* item = msg == kMenuNotifyChosen ? reinterpret_cast<CxAncestor*>(wParam) : nullptr;
  // A chosen entry closes the menu before its command runs (the exit command may end the loop).
  if (msg == kMenuNotifyChosen) menu_.Hide();
  return tray_ != nullptr ? tray_->OnMenuNotify(static_cast<int>(msg), item) : 0;
}

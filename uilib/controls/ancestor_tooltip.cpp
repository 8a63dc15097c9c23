#include "platform/win/win.h"
#include "uilib/base/monitor.h"
#include "uilib/controls/ancestor.h"
#include "uilib/controls/popup_menu.h"
#include "uilib/controls/tooltip_place.h"

namespace {

// The tooltip text that shows nothing and still counts the hover as handled.
constexpr wchar_t kIgnoreToolTip[] = L"IgNore";
constexpr uint32_t kToolTipMode = kPopupLabel | 1;
constexpr COLORREF kToolTipBackColor = 0xD2FFFF;
constexpr COLORREF kToolTipLineColor = 0x181818;

}  // namespace

void CxAncestor::SetToolTip(const std::wstring& text) {
  if (text == toolTip_) return;
  toolTip_ = text;
  if (toolTipPopup_ != nullptr) toolTipPopup_->SetText(text);
}

bool CxAncestor::ShowToolTip(bool show) {
  const bool ignore = toolTip_ == kIgnoreToolTip;
  const bool mayShow = IsEnabled() && !toolTip_.empty() && !ignore;
  if (show && mayShow && toolTipPopup_ == nullptr) {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    auto* popup = new CxPoPupMenu();
    toolTipPopup_ = popup;
    // The popup forgets this control's pointer when its window goes; it deletes itself then.
    popup->SetDestroyCallback([this] { toolTipPopup_ = nullptr; });
    popup->SetAutoDelete(nullptr, true);
    popup->SetCloseOnMouseLeave(false);
    popup->SetFlags(0);
    popup->SetDragOnClick(false);
    popup->SetMode(kToolTipMode);
    popup->SetBackColor(kToolTipBackColor);
    popup->SetLineColor(kToolTipLineColor);
    const bool lines = toolTip_.find(L'\n') != std::wstring::npos;
    popup->SetMargins(12, lines ? 6 : 0, 0, 30);
    // Device pixels at the cursor: the window must not scale them again.
    popup->SetDpiScale(false);
    const HWND hwnd = popup->Create(
        GetOwnerHwnd(), RECT{cursor.x, cursor.y + 20, cursor.x + 200, cursor.y + 100}, L"",
        WS_POPUP | WS_CLIPCHILDREN, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    if (hwnd == nullptr) {
      toolTipPopup_ = nullptr;
      delete popup;
      return mayShow;
    }
    popup->SetText(toolTip_);
    RECT window{};
    GetWindowRect(hwnd, &window);
    const CxPoint place =
        PlaceToolTip(CxRect(window, true), GetCursorMonitorWorkRect(), GetVirtualScreenRect());
    SetWindowPos(hwnd, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // No slide-in on X11: the tip shows at once, without taking the focus.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    popup->Invalidate();
  } else if (!show && toolTipPopup_ != nullptr) {
    toolTipPopup_->SetDestroyCallback(nullptr);
    PostMessageW(toolTipPopup_->m_hWnd, WM_CLOSE, 0, 0);
    toolTipPopup_ = nullptr;
  }
  return mayShow || ignore;
}

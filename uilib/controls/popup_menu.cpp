#include "uilib/controls/popup_menu.h"

#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/base/monitor.h"
#include "uilib/controls/tooltip_place.h"

namespace {

constexpr ARGB kItemTextColor = 0xFE444444;
constexpr ARGB kLabelTextColor = 0xFE181818;
// DT_VCENTER | DT_SINGLELINE, and with DT_END_ELLIPSIS.
constexpr UINT kItemTextFormat = 0x24;
constexpr UINT kLabelTextFormat = 0x8024;

constexpr uint32_t kToolTipMode = kPopupLabel | 1;
constexpr COLORREF kToolTipBackColor = 0xD2FFFF;
constexpr COLORREF kToolTipLineColor = 0x181818;

// A control's tooltip: the label alone, at the cursor, never activated.
CxToolTipWindow* OpenToolTip(HWND owner, const std::wstring& text, std::function<void()> gone) {
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  auto* popup = new CxPoPupMenu();
  popup->SetDestroyCallback(std::move(gone));
  popup->SetAutoDelete(nullptr, true);
  popup->SetCloseOnMouseLeave(false);
  popup->SetFlags(0);
  popup->SetDragOnClick(false);
  popup->SetMode(kToolTipMode);
  popup->SetBackColor(kToolTipBackColor);
  popup->SetLineColor(kToolTipLineColor);
  const bool lines = text.find(L'\n') != std::wstring::npos;
  popup->SetMargins(12, lines ? 6 : 0, 0, 30);
  // Device pixels at the cursor: the window must not scale them again.
  popup->SetDpiScale(false);
  const HWND hwnd = popup->Create(
      owner, RECT{cursor.x, cursor.y + 20, cursor.x + 200, cursor.y + 100}, L"",
      WS_POPUP | WS_CLIPCHILDREN, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  if (hwnd == nullptr) {
    delete popup;
    return nullptr;
  }
  popup->SetText(text);
  RECT window{};
  GetWindowRect(hwnd, &window);
  const CxPoint place =
      PlaceToolTip(CxRect(window, true), GetCursorMonitorWorkRect(), GetVirtualScreenRect());
  SetWindowPos(hwnd, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // No slide-in on X11: the tip shows at once, without taking the focus.
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  popup->Invalidate();
  return popup;
}

}  // namespace

// Whoever links the controls library gets tooltips on every control: its link options pull this
// object in by this name (uilib/controls/CMakeLists.txt).
extern "C" {
bool cx_tooltip_opener_set = (SetToolTipOpener(&OpenToolTip), true);
}

void CxPoPupMenu::CloseToolTip() {
  SetDestroyCallback(nullptr);
  PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

CxPoPupMenu::CxPoPupMenu() : CxUiHost(false) {
  for (CxButton& button : buttons_) {
    button.ConnectClick([this](CxAncestor* control) { OnItemClick(control); });
    button.SetImageMode(4);
    button.SetTextFormat(kItemTextFormat);
    StStateColors colours;
    colours.normal = kItemTextColor;
    button.SetTextColors(colours);
    button.SetTextRect(CxRect(15, 0, 15, 0), true);
    button.SetOwnerWindow(nullptr, GetWndCore());
  }
  label_.SetTextColor(kLabelTextColor);
  label_.SetTextFormat(kLabelTextFormat);
  label_.SetOwnerWindow(nullptr, GetWndCore());
  label_.SetMarkup(true);
}

CxPoPupMenu::~CxPoPupMenu() = default;

bool CxPoPupMenu::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result, DWORD mapId) {
  if (mapId == 0 && msg == WM_LBUTTONUP) {
    // The window's own handling first: a click no control took is a click on the surface.
    const bool handled = CxUiHost::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
    const bool toControl = handled && result != 0;
    if (!toControl && click_callback_) click_callback_(std::wstring());
    return handled;
  }
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    if (map.On(WM_CREATE, this, &CxPoPupMenu::OnPopupCreate) ||
        map.On(WM_CLOSE, this, &CxPoPupMenu::OnPopupClose) ||
        map.On(WM_DESTROY, this, &CxPoPupMenu::OnPopupDestroy) ||
        map.On(WM_PAINT, this, &CxPoPupMenu::OnPopupPaint) ||
        map.On(WM_MOUSELEAVE, this, &CxPoPupMenu::OnPopupMouseLeave) ||
        map.On(WM_MOUSEMOVE, this, &CxPoPupMenu::OnPopupMouseMove)) {
      return true;
    }
  }
  return CxUiHost::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

void CxPoPupMenu::SetMargins(int left, int top, int third, int bottom) {
  label_left_ = ScaleByDpi(left);
  label_top_ = ScaleByDpi(top);
  label_third_ = ScaleByDpi(third);
  label_bottom_ = ScaleByDpi(bottom);
}

void CxPoPupMenu::SetText(const std::wstring& text) {
  if (text.find(L'\n') != std::wstring::npos) label_.SetTextFormat(0);
  label_.SetText(text, true);
  if (m_hWnd == nullptr || !IsWindow(m_hWnd)) return;
  SetWindowPos(m_hWnd, nullptr, 0, 0, label_.GetWidth() + 2 * label_left_, label_.GetHeight(),
               SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CxPoPupMenu::Build() {
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int height = client.bottom - client.top;
  int x = row_origin_.x;
  for (int n = 0; n < 4; ++n) {
    if ((button_flags_ & (1u << n)) == 0) continue;
    CxButton& button = buttons_[n];
    const int w = button.GetWidth();
    x += w;
    const int itemH = height - row_origin_.y;
    const int top = label_bottom_ + (height - itemH - row_origin_.y) / 2;
    const int bottom = label_bottom_ + (height + itemH - row_origin_.y) / 2;
    const CxRect rect(x - w, top, x, bottom, true);
    button.SetRect(&rect, false);
    const CxRect pos(x - w, top, 0, 0, true);
    button.SetPos(&pos, false);
    AddControl(&button, false);
  }
  if ((mode_ & kPopupLabel) != 0) {
    label_.SetOwnerWindow(m_hWnd, GetWndCore());
    const CxRect rect(label_left_, label_top_, client.right - client.left, label_bottom_, true);
    label_.SetRect(&rect, false);
    const CxRect pos(label_left_, label_top_, 0, 0, true);
    label_.SetPos(&pos, false);
    AddControl(&label_, false);
  }
  if ((mode_ & kPopupCloseButton) != 0) {
    const CxSize size = close_button_.GetIconSize(true);
    const CxRect rect(client.right - close_margin_.x - size.cx, client.top + close_margin_.y,
                      client.right - close_margin_.x, client.top + close_margin_.y + size.cy, true);
    close_button_.Create(m_hWnd, rect, 0);
    const CxRect pos(rect.left, rect.top, 0, 0, true);
    close_button_.SetPos(&pos, false);
    close_button_.ConnectLButtonDown([this] { OnCloseClick(); });
    AddControl(&close_button_, false);
  }
  if ((mode_ & kPopupLayered) != 0) SetLayered(true);
  SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) & ~WS_BORDER);
}

void CxPoPupMenu::PostClose() { PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

void CxPoPupMenu::OnItemClick(CxAncestor* control) {
  if (control != nullptr && click_callback_) click_callback_(control->GetText());
  PostClose();
}

void CxPoPupMenu::OnCloseClick() { PostClose(); }

void CxPoPupMenu::OnPrintClient(HDC dc, const RECT& rect) { PaintHost(dc, rect); }

LRESULT CxPoPupMenu::OnPopupCreate(UINT, WPARAM, LPARAM, bool& handled) {
  SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) & ~WS_BORDER);
  Build();
  handled = false;
  return 0;
}

LRESULT CxPoPupMenu::OnPopupClose(UINT, WPARAM, LPARAM, bool& handled) {
  // No shrinking animation on X11: the popup hides at once, then the base closes it.
  ShowWindow(m_hWnd, SW_HIDE);
  handled = false;
  return 0;
}

LRESULT CxPoPupMenu::OnPopupDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  if (destroy_callback_) destroy_callback_();
  handled = false;
  return 0;
}

LRESULT CxPoPupMenu::OnPopupPaint(UINT, WPARAM, LPARAM, bool&) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (GetWndCore()->IsLayered()) {
    PaintNow();
  } else if (dc != nullptr) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    PaintHost(dc, client);
  }
  EndPaint(m_hWnd, &ps);
  return 0;
}

LRESULT CxPoPupMenu::OnPopupMouseLeave(UINT, WPARAM, LPARAM, bool& handled) {
  if (close_on_mouse_leave_) PostClose();
  handled = false;
  return 0;
}

LRESULT CxPoPupMenu::OnPopupMouseMove(UINT, WPARAM, LPARAM, bool& handled) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = m_hWnd;
  TrackMouseEvent(&track);
  handled = false;
  return 0;
}

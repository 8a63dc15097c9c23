/*
 * Drives the add-device dialog from set-up to the address it hands back. Typed text, a remembered
 * address and a choice from the history menu all reach OnAddressChanged through the field's
 * EN_CHANGE notice, so they share one path: ApplyAddressChange checks the text, updates field_,
 * and ShowCheckedState carries the result to the button and the hint. OnConfirm stores the
 * normalised field_.current in address_ before it ends the dialog, and AskDeviceAddress reads it
 * after the modal run returns IDOK. List, focus and mouse notices are passed on to the notify
 * window.
 */
#include "app/shell/add_device_wnd.h"

#include <algorithm>

#include "app/base/language_table.h"
#include "app/base/settings_file.h"
#include "app/shell/buffered_paint.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_text.h"
#include "platform/gfx/window_dc.h"
#include "uilib/base/dpi.h"
#include "uilib/base/text_convert.h"
#include "uilib/windows/host_notify.h"
#include "uilib/controls/tab.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"
#include "webrtc/base/logging.h"

namespace {

constexpr int kCloseIconPng = 143;
constexpr int kHistoryArrowPng = 164;
constexpr int kMenuBackgroundPng = 165;
// Logical positions; the field is 180 x 20 at (20, 64).
constexpr int kFieldLeft = 20, kFieldTop = 64, kFieldRight = 200, kFieldBottom = 84;
constexpr COLORREF kFieldTextColour = 0x00646464;  // RGB(100,100,100)
// ARGB values run alpha, red, green, blue from the top byte down, so this one is opaque with red
// 01, green 78, blue D7. The COLORREF above keeps red in the lowest byte; the two forms cannot be
// swapped.
constexpr ARGB kFrameFocused = 0xFF0178D7;
constexpr ARGB kFrameIdle = 0xFFEBEBEB;
constexpr ARGB kGreyText = 0xFE777777;
// List notices of the library: a click and a hot item.
constexpr UINT kListClick = 1234;
constexpr UINT kListHotItem = 1232;
// The host notices the dialog sends its notify window.
constexpr UINT kNoticeClick = 1425, kNoticeFocus = 1426, kNoticeHot = 1427;
constexpr UINT kNoticeLeave = 1428, kNoticeEnter = 1429;

void Place(CxAncestor* control, int left, int top, int right, int bottom) {
  const CxRect pos(left, top, right, bottom);
  control->SetPos(&pos, true);
}

std::wstring FieldText(HWND edit) {
  // The buffer has one character more than the reported length because GetWindowTextW also writes
  // a terminator. For "10.1" the length is 4, the buffer 5 and the count read 4, and the final
  // resize drops the terminator. A length or read of 0 gives an empty text.
  const int length = GetWindowTextLengthW(edit);
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  const int read = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(read, 0)));
  return text;
}

}  // namespace

// An HFONT is a GDI handle, so font_ has to release it through DeleteObject rather than delete.
void AddDeviceWnd::FontDeleter::operator()(HFONT font) const { DeleteObject(font); }

AddDeviceWnd::AddDeviceWnd() {
  // Menu notices come back to OnMenuNotify of this object, so the menu must not outlive the
  // dialog; the destructor hides it first.
  history_.SetCallBack(this);
  history_.SetPopupOffset(0x50005);
  history_.SetBkImage(kMenuBackgroundPng, L"PNG");
}

AddDeviceWnd::~AddDeviceWnd() {
  history_.HideAll(true);
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

// Empty until OnConfirm has run.
std::string AddDeviceWnd::GetAddress() const { return WideToUtf8(address_); }

bool AddDeviceWnd::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                        LRESULT& result, DWORD mapId) {
  // Only the main map is served here; messages for other map ids go straight to the base class. A
  // handler that clears handled lets its message go on to the base as well.
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    if (map.On(WM_INITDIALOG, this, &AddDeviceWnd::OnInitDialog) ||
        map.On(kListClick, this, &AddDeviceWnd::OnListNotice) ||
        map.On(kListHotItem, this, &AddDeviceWnd::OnListNotice) ||
        map.On(WM_KILLFOCUS, this, &AddDeviceWnd::OnKillFocusNotice) ||
        map.On(WM_PAINT, this, &AddDeviceWnd::OnPaint) ||
        map.On(WM_MOUSELEAVE, this, &AddDeviceWnd::OnMouseLeaveNotice) ||
        map.On(WM_MOUSEMOVE, this, &AddDeviceWnd::OnMouseMoveNotice) ||
        map.On(WM_CTLCOLOREDIT, this, &AddDeviceWnd::OnCtlColorEdit) ||
        map.On(WM_COMMAND, this, &AddDeviceWnd::OnCommand)) {
      return true;
    }
    // Taken without effect: the field has the keyboard.
    if (msg == WM_SETFOCUS || msg == WM_CHAR) {
      result = 0;
      return true;
    }
  }
  return CxCoreDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

// ---- Set-up ----

LRESULT AddDeviceWnd::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;  // the dialog base sizes, centres and lays out next
  // Without a caption the window has no system close button; the Close button made in
  // CreateControls takes its place and ends the dialog with IDCANCEL.
  SetWindowLongW(m_hWnd, GWL_STYLE,
                 GetWindowLongW(m_hWnd, GWL_STYLE) & ~(WS_CAPTION | WS_THICKFRAME));
  // The controls must exist before the field is filled. SetupField writes the remembered address,
  // whose EN_CHANGE runs the checks and may enable confirm_; in the opposite order CreateControls
  // would disable the button again although a valid address stands in the field.
  CreateControls();
  SetupField();
  return 0;
}

void AddDeviceWnd::CreateControls() {
  auto* close = new CxButton();
  close->Create(nullptr, CxRect(0, 0, 8, 8), 0);
  close->SetName(L"Close");
  close->SetIcons(1, kCloseIconPng, L"PNG", -1, L"", -1, L"", -1, L"");
  Place(close, -17, 8, 0, 0);
  close->CxAncestor::ConnectClick([this] { EndDialog(IDCANCEL); });
  // Controls made with new are added with true. The members confirm_ and hint_, which are
  // destroyed along with the dialog object, are added with false.
  AddControl(close, true);

  confirm_.Create(nullptr, CxRect(0, 0, 80, 27), 0);
  confirm_.SetName(L"Confirm");
  confirm_.SetBkColors(0xFF0078D7, 0xFF2DA2FF, 0xFF105FAB, 0xFFC7C7C7);
  confirm_.SetTextColors(StStateColors{0xFFFFFFFF, 0, 0, 0, true});
  confirm_.SetFontSize(12);
  confirm_.SetTextFormat(37);
  confirm_.SetMarkup(true);
  confirm_.SetText(L"确认", false);
  Place(&confirm_, 0, -42, 0, 0);
  confirm_.SetAlign(kAlignCenterH);
  // Stays disabled until ShowCheckedState finds confirm_enabled set by the checks.
  confirm_.SetEnable(false);
  confirm_.CxAncestor::ConnectClick([this] { OnConfirm(); });
  AddControl(&confirm_, false);

  auto* title = new CxButton();
  title->Create(nullptr, CxRect(0, 0, 16, 25), 0);
  title->SetName(L"Title");
  title->SetFontSize(13);
  title->SetFontWeight(500);
  title->SetTextColors(StStateColors{kGreyText, kGreyText, kGreyText, kGreyText, false});
  title->SetText(g_LanguageTable.GetText(L"ZAL_ADD_IP_BT"), true);
  title->SetEnable(false);
  Place(title, 12, 14, 0, 0);
  AddControl(title, true);

  hint_.Create(nullptr, CxRect(0, 0, 200, 12), 0);
  hint_.SetName(L"Hint");
  hint_.SetTextColors(StStateColors{0xFFFF0000, 0, 0, 0, true});
  hint_.SetFontSize(9);
  hint_.SetFontWeight(0);
  hint_.SetMarkup(true);
  hint_.SetText(kHintFirstOctet, false);
  hint_.SetEnable(false);
  // Spans 41 to 61 in logical height, just above the field's top at 64. It starts hidden and is
  // shown when the checks set hint_visible.
  Place(&hint_, kFieldLeft, kFieldTop - 23, 0, kFieldTop - 3);
  hint_.SetVisible(false);
  AddControl(&hint_, false);

  auto* arrow = new CxButton();
  arrow->Create(nullptr, CxRect(0, 0, 16, 25), 0);
  arrow->SetName(L"History");
  arrow->SetIcons(1, kHistoryArrowPng, L"PNG", kHistoryArrowPng, L"PNG", kHistoryArrowPng, L"PNG",
                  -1, L"");
  arrow->SetIconAlpha(0.6f, 0.8f, 1.0f, 0.8f);
  Place(arrow, 240 - 40, 58, 0, 0);
  arrow->CxAncestor::ConnectClick([this] { OnShowHistory(); });
  AddControl(arrow, true);
}

void AddDeviceWnd::SetupField() {
  edit_ = GetDlgItem(m_hWnd, kFieldId);
  if (edit_ == nullptr) return;
  // Width and height are differences of scaled edges, not scaled sizes, so the right and bottom
  // edges land exactly where 200 and 84 scale to, whatever the rounding.
  MoveWindow(edit_, ScaleByDpi(kFieldLeft), ScaleByDpi(kFieldTop),
             ScaleByDpi(kFieldRight) - ScaleByDpi(kFieldLeft),
             ScaleByDpi(kFieldBottom) - ScaleByDpi(kFieldTop), FALSE);
  LOGFONTW logfont{};
  // A negative height asks for the character height; a positive one would mean the cell height,
  // including internal leading, and give smaller text.
  logfont.lfHeight = -ScaleByDpiCeil(12);
  logfont.lfWeight = 400;
  logfont.lfPitchAndFamily = 0x20;
  // Copying at most LF_FACESIZE - 1 characters into the zeroed structure leaves the last one as
  // terminator.
  wcsncpy(logfont.lfFaceName, L"微软雅黑", LF_FACESIZE - 1);
  font_.reset(CreateFontIndirectW(&logfont));
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  // The field cannot hold more than an address and some slack; a huge paste is cut.
  SendMessageW(edit_, EM_LIMITTEXT, kAddressFieldLimit, 0);
  EnableWindow(edit_, TRUE);
  ShowWindow(edit_, SW_SHOW);

  ManualIPList remembered;
  LoadManualIPList(remembered);
  // With no remembered address the field shows the prompt and is not given the focus here. The
  // prompt's change notice also runs the checks, which recognise it and keep confirm_ disabled.
  if (remembered.empty() || remembered.front().second.empty()) {
    SetWindowTextW(edit_, kAddressPlaceholder);
    return;
  }
  // Written without the writing_ guard on purpose of the checks: a stored address is validated
  // like a typed one. EM_LIMITTEXT does not bind SetWindowTextW, but the checks cut anything over
  // kAddressFieldLimit themselves.
  SetWindowTextW(edit_, Utf8ToWide(remembered.front().second).c_str());
  SetFocus(edit_);
  // Selects the whole text so that typing replaces it. This has to follow the write above, since
  // the checks may move the caret.
  SendMessageW(edit_, EM_SETSEL, 0, -1);
}

// ---- The field ----

LRESULT AddDeviceWnd::OnCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
  if (LOWORD(wParam) != kFieldId) {
    handled = false;
    return 0;
  }
  switch (HIWORD(wParam)) {
    case EN_CHANGE:
      OnAddressChanged();
      break;
    case EN_SETFOCUS:
      OnFieldFocus(true);
      break;
    case EN_KILLFOCUS:
      OnFieldFocus(false);
      break;
    default:
      handled = false;
  }
  return 0;
}

void AddDeviceWnd::OnAddressChanged() {
  // A write made by SetFieldText raises EN_CHANGE as well; running the checks on it again would
  // disturb the previous and current texts in field_.
  if (writing_ || edit_ == nullptr) return;
  DWORD start = 0, end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Typing 2 after "19" passes in "192" with the caret at 3 and gets back "192." with the caret at
  // 4.
  const AddressChangeOutcome outcome = ApplyAddressChange(
      field_, AddressFieldText{FieldText(edit_), static_cast<int>(start), static_cast<int>(end)});
  if (outcome.rewritten) SetFieldText(outcome.field.text);
  // Setting the text resets the caret to the start, so the selection is put back after the write.
  // It is also applied when the checks moved the caret but left the text alone.
  if (outcome.rewritten || outcome.selection_set) {
    SendMessageW(edit_, EM_SETSEL, outcome.field.selection_start, outcome.field.selection_end);
  }
  for (bool shown : outcome.hint_log) {
    RTC_LOG(LS_INFO) << (shown ? "++++++++显示错误提示+++++++++" : "--------不显示错误提示-------");
  }
  ShowCheckedState();
}

void AddDeviceWnd::SetFieldText(const std::wstring& text) {
  // The field sends EN_CHANGE from inside SetWindowTextW, on this same thread, so raising the flag
  // around the call is enough.
  writing_ = true;
  SetWindowTextW(edit_, text.c_str());
  writing_ = false;
}

void AddDeviceWnd::ShowCheckedState() {
  confirm_.SetEnable(field_.confirm_enabled);
  // The text is set only when it differs, while enabling and visibility are applied on each pass.
  if (hint_.GetText() != field_.hint_text) hint_.SetText(field_.hint_text, false);
  hint_.SetVisible(field_.hint_visible);
  Invalidate();
}

void AddDeviceWnd::OnFieldFocus(bool focused) {
  const std::wstring text = FieldText(edit_);
  // Swaps the prompt for an empty field on entry and back on leaving, but keeps anything the user
  // typed. Both writes bypass SetFieldText, so the checks see them and field_.current stays in
  // step with the field.
  if (focused && text == kAddressPlaceholder) {
    SetWindowTextW(edit_, L"");
  } else if (!focused && text.empty()) {
    SetWindowTextW(edit_, kAddressPlaceholder);
  }
  focused_ = focused;
  Invalidate();
}

void AddDeviceWnd::OnConfirm() {
  // Takes the text the checks last accepted, not a fresh read of the window. address_ must be
  // filled before EndDialog, since the caller asks for it once the modal run is over.
  address_ = NormaliseConfirmedAddress(field_.current);
  font_.reset();
  EndDialog(IDOK);
}

// ---- History ----

void AddDeviceWnd::OnShowHistory() {
  ManualIPList remembered;
  LoadManualIPList(remembered);
  // With nothing remembered, the arrow opens no menu.
  if (remembered.empty()) return;
  history_.HideAll(true);
  for (const auto& [name, ip] : remembered) {
    auto* item = new CxTab();
    item->Create(m_hWnd, CxRect(0, 0, 130, 40), 0);
    item->SetLayoutMode(1);
    // The item's name carries the bare address. OnMenuNotify reads it back from there and
    // recognises the item by kHistoryItemId, so name and id must be kept in step with that method.
    item->SetName(Utf8ToWide(ip));
    item->SetBkColors(0x00F7F9FD, 0xFEF7F9FD, 0xFEF7F9FD, 0xFEF7F9FD);
    item->SetId(kHistoryItemId);

    auto* label = new CxButton();
    label->Create(m_hWnd, CxRect(50, 0, 240, 40), 0);
    label->SetUseCursor(false);
    label->SetTextColors(StStateColors{kGreyText, 0, 0, 0, true});
    Place(label, 0, 0, -103, 0);
    label->SetTextFormat(0x8034);
    label->SetTextRect(CxRect(2, 0, 0, 0), true);
    label->SetText(Utf8ToWide(name), true);
    item->AddChild(label, true);
    // A device remembered without a name of its own has its address as name; the bracketed address
    // is added only when it would tell the user something more.
    if (ip != name) {
      auto* address = new CxButton();
      address->Create(m_hWnd, CxRect(0, 0, 0, 40), 0);
      address->SetUseCursor(false);
      address->SetTextColors(StStateColors{kGreyText, 0, 0, 0, true});
      address->SetTextFormat(0x24);
      address->SetText(L"(" + Utf8ToWide(ip) + L")", true);
      item->AddChild(address, true);
    }
    history_.AddItem(item);
  }
  // The menu opens just under the field, whose bottom edge is at 84. TrackPopup is given screen
  // coordinates, hence the conversion.
  POINT corner{ScaleByDpi(20), ScaleByDpi(85)};
  ClientToScreen(m_hWnd, &corner);
  history_.TrackPopup(CxRect(corner.x, corner.y, corner.x + 204, 0), m_hWnd, true, nullptr);
}

LRESULT AddDeviceWnd::OnMenuNotify(UINT msg, WPARAM wParam, LPARAM, bool& handled) {
  if (msg == kMenuNotifyChosen) {
    auto* item = reinterpret_cast<CxAncestor*>(wParam);
    // Items with another id are ignored, though the menu is still hidden. The address is copied
    // out of the item before Hide is called.
    if (item != nullptr && item->GetId() == kHistoryItemId && edit_ != nullptr) {
      const std::wstring address = item->GetName();
      // This write is checked like typing, so choosing a valid address enables confirm_ without
      // further input. The caret then goes to the end.
      SetWindowTextW(edit_, address.c_str());
      SendMessageW(edit_, EM_SETSEL, address.size(), address.size());
    }
    history_.Hide();
    return 1;
  }
  if (msg == kMenuNotifyFocusLost) {
    history_.Hide();
    return 1;
  }
  handled = false;
  return 0;
}

// ---- Notices to the notify window ----

void AddDeviceWnd::Notify(UINT code, WPARAM wParam, LPARAM lParam) {
  // Posted rather than sent, so the handler goes on without waiting for the notify window. With no
  // notify window the notice is dropped.
  if (notify_window_ != nullptr) PostMessageW(notify_window_, code, wParam, lParam);
}

LRESULT AddDeviceWnd::OnListNotice(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  // A click carries the dialog's handle in place of the list's lParam; a hot item passes both
  // values through unchanged.
  if (msg == kListClick) {
    Notify(kNoticeClick, wParam, reinterpret_cast<LPARAM>(m_hWnd));
  } else {
    Notify(kNoticeHot, wParam, lParam);
  }
  return 0;
}

LRESULT AddDeviceWnd::OnKillFocusNotice(UINT, WPARAM, LPARAM lParam, bool&) {
  Notify(kNoticeFocus, reinterpret_cast<WPARAM>(m_hWnd), lParam);
  return 0;
}

LRESULT AddDeviceWnd::OnMouseLeaveNotice(UINT, WPARAM, LPARAM, bool& handled) {
  Notify(kNoticeLeave, reinterpret_cast<WPARAM>(m_hWnd), 0);
  // Clearing the flag lets the next mouse move report a new entry.
  mouse_inside_ = false;
  handled = false;
  return 0;
}

LRESULT AddDeviceWnd::OnMouseMoveNotice(UINT, WPARAM, LPARAM, bool& handled) {
  // Moves arrive in a stream, so the flag reduces them to one enter notice per visit. The move
  // itself still goes on to the dialog base.
  if (!mouse_inside_) {
    mouse_inside_ = true;
    Notify(kNoticeEnter, reinterpret_cast<WPARAM>(m_hWnd), 0);
  }
  handled = false;
  return 0;
}

LRESULT AddDeviceWnd::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  auto dc = reinterpret_cast<HDC>(wParam);
  if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kFieldId) {
    // Transparent mode keeps the text from filling its cells with the device context's background
    // colour.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kFieldTextColour);
  }
  // The field draws over the dialog's own white; no brush of its own is needed.
  return 0;
}

// ---- Paint ----

LRESULT AddDeviceWnd::OnPaint(UINT, WPARAM, LPARAM, bool&) {
  PaintBuffered(m_hWnd, [this](HDC buffer, const RECT& client) { PaintDialog(buffer, client); });
  return 0;
}

void AddDeviceWnd::PaintDialog(HDC memory, const RECT& client) {
  {
    CxGraphics g(memory, client);
    const CxRect whole(client, true);
    const Gdiplus::Color white(255, 255, 255, 255);
    // The order matters: white goes down first, then the controls, then the field's frame and the
    // window border on top.
    FillRectColor(g, &whole, &white);
    PaintControls(g);
    // At 96 DPI this is 18, 58 to 222, 86. It encloses both the field, which ends at 200, and the
    // history arrow beside it. The margins of 2 and 1 are device pixels and do not scale.
    const RECT frame{ScaleByDpi(kFieldLeft) - 2, ScaleByDpi(60) - 2, ScaleByDpi(220) + 2,
                     ScaleByDpi(85) + 1};
    DrawRectBorder(g, frame, Gdiplus::Color(focused_ ? kFrameFocused : kFrameIdle), 0, 1, false);
    PaintBorder(g, whole);
  }
}

INT_PTR RunAddDeviceDialog(AddDeviceWnd& dialog, HWND parent) {
  // All settings have to be made before DoModal, which returns only when the dialog has ended.
  dialog.SetNotifyWnd(parent);
  dialog.SetShowBorder(true);
  dialog.SetDragOnClick(true);
  dialog.SetWindowSize(CxSize(240, 157), true);
  return dialog.DoModal(parent);
}

std::string AskDeviceAddress(HWND parent) {
  AddDeviceWnd dialog;
  // Any result but IDOK gives an empty text, so callers need to test only for that.
  if (RunAddDeviceDialog(dialog, parent) != IDOK) return {};
  return dialog.GetAddress();
}

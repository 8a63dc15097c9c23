/*
 * Builds a small message dialog from two labels and two buttons and runs it modally or modelessly.
 * ShowMessage drops the previous box, stores the new one in host_ and has Build fill it before
 * anything is shown. The click handlers reach the box through a weak reference taken from host_,
 * so a click that arrives after the box is gone closes nothing. During a modal wait the call's own
 * pointer shares ownership, which lets Destroy empty host_ from inside that wait.
 */
#include "app/shell/message_host.h"

#include "app/shell/control_place.h"
#include "uilib/controls/button.h"
#include "uilib/controls/static_label.h"

namespace {

constexpr ARGB kTextColor = 0xFF1E1E1E;
// Centred, vertically centred, one line, with the library's own style bits.
constexpr UINT kMessageFormat = 0x8080025;

}  // namespace

MessageHost::~MessageHost() { Destroy(); }

HWND MessageHost::GetHwnd() const { return host_ != nullptr ? host_->m_hWnd : nullptr; }

// The move empties host_ first, so while DestroyWindow dispatches its messages GetHwnd already
// answers null and a nested Destroy finds nothing to do.
void MessageHost::Destroy() {
  // A box running modally is kept alive by its ShowMessage call until its wait has ended.
  std::shared_ptr<CxDlgHost> host = std::move(host_);
  if (host != nullptr && host->m_hWnd != nullptr) DestroyWindow(host->m_hWnd);
}

INT_PTR MessageHost::ShowMessage(HWND mainWindow, const std::wstring& title,
                                 const std::wstring& text, bool modal, const MsgBoxButton* button) {
  Destroy();
  auto host = std::make_shared<CxDlgHost>();
  // Must come before Build, which takes its weak reference from host_; with host_ still null
  // neither button could close the box.
  host_ = host;
  Build(*host, mainWindow, title, text, button);
  if (modal) return host->DoModal(mainWindow);
  HWND window = host->CreateModeless(mainWindow);
  if (window == nullptr) return 0;
  ShowWindow(window, SW_SHOW);
  // The zeros are ignored because of the two flags: only the stacking order changes, and the
  // call's own success value becomes the answer.
  return SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void MessageHost::Build(CxDlgHost& host, HWND mainWindow, const std::wstring& title,
                        const std::wstring& text, const MsgBoxButton* button) {
  host.SetNotifyWnd(mainWindow);
  host.SetShowBorder(true);
  host.SetDragOnClick(true);
  host.SetWindowSize(CxSize(264, 130), true);
  // The handlers are stored in the box's own controls, so a strong reference in them would form a
  // cycle and the box would never be freed.
  const std::weak_ptr<CxDlgHost> weak = host_;

  auto* caption = new CxStatic();
  caption->Create(nullptr, CxRect(0, 0, 34, 20), 0);
  caption->SetTextColor(kTextColor);
  caption->SetFontSize(13);
  caption->SetFontWeight(700);
  caption->SetMarkup(true);
  caption->SetText(title, true);
  Place(caption, 10, 8, 0, 0);
  host.AddControl(caption, true);

  auto* close = new CxButton();
  close->Create(nullptr, CxRect(0, 0, 8, 8), 0);
  close->SetIcons(1, 143, L"PNG", -1, L"", -1, L"", -1, L"");
  close->SetName(L"Close");
  Place(close, -17, 8, 0, 0);
  // One handler for both: the main window's, then the close.
  close->CxAncestor::ConnectClick([this, weak] {
    // Locked before close_icon_ runs, so the box outlives a handler that calls Destroy.
    // close_icon_ itself is read at the click, so a handler set after the box was built still
    // counts.
    const std::shared_ptr<CxDlgHost> alive = weak.lock();
    if (close_icon_) close_icon_();
    if (alive != nullptr) alive->Close();
  });
  host.AddControl(close, true);

  auto* message = new CxStatic();
  message->Create(nullptr, CxRect(0, 0, 140, 40), 0);
  message->SetName(L"message");
  message->SetTextColor(kTextColor);
  message->SetFontSize(13);
  message->SetFontWeight(500);
  message->SetTextFormat(kMessageFormat);
  message->SetMarkup(true);
  message->SetText(text, false);
  Place(message, 15, 30, -15, 0);
  host.AddControl(message, true);

  auto* action = new CxButton();
  action->Create(nullptr, CxRect(0, 0, 80, 30), 0);
  action->SetBkColors(0xFF0078D7, 0xFF2DA2FF, 0xFF105FAB, 0xFF0078D7);
  action->SetTextFormat(0x25);
  action->SetFontSize(12);
  action->SetFontWeight(500);
  action->SetTextColors(StStateColors{0xFFFFFFFF, 0, 0, 0, true});
  action->SetMarkup(true);
  const bool blank = button == nullptr || button->text.empty();
  action->SetText(blank ? std::wstring(kDefaultButtonText) : button->text, false);
  action->SetName(L"action");
  Place(action, 0, -41, 0, 0);
  action->SetAlign(kAlignCenterH);
  // Copied because a modeless box outlasts this call, and the caller's button may be gone by the
  // time of the click.
  std::function<void()> handler = button != nullptr ? button->handler : nullptr;
  action->CxAncestor::ConnectClick([weak, handler] {
    // The box may be destroyed by the handler (a stop closes every notice): hold it meanwhile.
    const std::shared_ptr<CxDlgHost> alive = weak.lock();
    // A local copy, so the call below stays valid even if closing frees the button together with
    // this lambda and its captures.
    const std::function<void()> run = handler;
    if (alive != nullptr) alive->Close();
    if (run) run();
  });
  host.AddControl(action, true);
}

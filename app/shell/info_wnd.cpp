/*
 * Builds and runs the about window, and carries a log export from click to notice. WM_CREATE adds
 * the controls, whose clicks hide the window, open a web page or start an export. The export runs
 * on a worker thread that touches no window state: it posts its outcome back as a message, and the
 * UI thread then shows the result. Painting goes through the off-screen buffer, as in the splash.
 */
#include "app/shell/info_wnd.h"

#include <memory>

#include "app/base/date_time.h"
#include "app/shell/buffered_paint.h"
#include "app/shell/file_version.h"
#include "app/shell/program_constants.h"
#include "app/shell/save_log_dialog.h"
#include "app/shell/window_centre.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/shell/shell_execute.h"
#include "uilib/base/dpi.h"
#include "uilib/base/text_convert.h"
#include "uilib/controls/button.h"
#include "uilib/controls/static_label.h"
#include "uilib/controls/tab.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"
#include "webrtc/base/logging.h"

namespace {

constexpr int kClosePng = 161;
constexpr int kExportButtonPng = 163;
constexpr ARGB kGreyText = 0xFE777777;
constexpr ARGB kLinkBlue = 0xFE0178D7;
constexpr ARGB kWhiteText = 0xFEFFFFFF;
// The export thread's outcome, posted to the window (lParam: a LogExportOutcome it owns).
constexpr UINT kExportDoneMessage = WM_APP + 0x111;
constexpr wchar_t kNoticeTitle[] = L"提醒";

// Takes 96-DPI design values: the true flag leaves the scaling to SetPos. Calls to SetPos with
// false, as in CreateLinkRow, pass pixels that are scaled already.
void Place(CxAncestor* control, int left, int top, int right, int bottom) {
  const CxRect pos(left, top, right, bottom);
  control->SetPos(&pos, true);
}

// Fitted to its text: the product name is wider in our CJK face than the 103 pixels given.
CxStatic* NewText(const std::wstring& text, int width, int height, int top, int size, int weight) {
  auto* label = new CxStatic();
  label->Create(nullptr, CxRect(0, 0, width, height), 0);
  label->SetTextColor(kGreyText);
  label->SetFontSize(size);
  if (weight != 0) label->SetFontWeight(weight);
  label->SetMarkup(true);
  label->SetText(text, true);
  Place(label, 0, top, 0, 0);
  label->SetAlign(kAlignCenterH);
  return label;
}

// The click handler keeps the url pointer, not a copy of the text, so url must outlive the button;
// the callers here pass program constants.
CxButton* NewLink(const wchar_t* name, const wchar_t* text, const char* url) {
  auto* link = new CxButton();
  link->Create(nullptr, CxRect(0, 0, 45, 19), 0);
  link->SetName(name);
  link->SetTextColors(StStateColors{kLinkBlue, 0, 0, 0, true});
  link->SetFontSize(10);
  link->SetTextFormat(5);
  link->SetText(text, true);
  link->CxAncestor::ConnectClick([url] { OpenLink(url); });
  return link;
}

}  // namespace

void OpenLink(const char* url) {
  const auto answer = reinterpret_cast<intptr_t>(
      ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success as a value above 32; smaller ones are error codes, such as 2 for
  // a file not found.
  if (answer <= 32) RTC_LOG(LS_WARNING) << "could not open " << url;
}

// The real dialog and job maker are defaults that the two setters can replace before an export.
InfoWnd::InfoWnd() : choose_path_(ShowSaveLogDialog), make_job_(MakeLogExportJob) {}

InfoWnd::~InfoWnd() {
  // The notice goes before the window it is shown over. An export may still be running here:
  // exporter_ is destroyed after this body and waits for it, and a post to the destroyed window
  // fails, which leaves the worker to free the outcome.
  messages_.Destroy();
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

bool InfoWnd::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                   LRESULT& result, DWORD mapId) {
  // Only map 0 is handled here; other maps, and messages that none of the handlers takes, go on to
  // UiBase.
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    if (map.On(WM_CREATE, this, &InfoWnd::OnCreate) || map.On(WM_PAINT, this, &InfoWnd::OnPaint) ||
        map.On(kExportDoneMessage, this, &InfoWnd::OnExportDone)) {
      return true;
    }
  }
  return UiBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

HWND InfoWnd::CreateInfoWindow(HWND owner) {
  SetResizable(false);
  const RECT rect{0, 0, ScaleByDpi(kWidth), ScaleByDpi(kHeight)};
  return Create(owner, rect, kTitle, kStyle, 0);
}

void InfoWnd::Show() {
  if (m_hWnd == nullptr) return;
  // Centred at every showing, since the owner may have moved while this window was hidden.
  CentreWindow(m_hWnd);
  Invalidate();
  ShowWindow(m_hWnd, SW_SHOW);
}

void InfoWnd::OnHide() { ShowWindow(m_hWnd, SW_HIDE); }

LRESULT InfoWnd::OnCreate(UINT, WPARAM, LPARAM, bool& handled) {
  auto* close = new CxButton();
  close->Create(nullptr, CxRect(0, 0, 10, 10), 0);
  close->SetName(L"Hide");
  close->SetImages(kClosePng, L"PNG", kClosePng, L"PNG", kClosePng, L"PNG", kClosePng, L"PNG");
  close->SetImageMode(2);
  // The negative left counts from the right edge: 256 - 21 puts it at 235 in design units.
  Place(close, -21, 13, 0, 0);
  close->CxAncestor::ConnectClick([this] { OnHide(); });
  AddControl(close, true);

  AddControl(NewText(L"Orvane无线投屏", 103, 22, 52, 16, 500), true);
  CxStatic* version = NewText(GetFileVersionText(), 62, 17, 74, 12, 0);
  version->SetName(L"Version");
  AddControl(version, true);

  auto* export_button = new CxButton();
  export_button->Create(nullptr, CxRect(0, 0, 170, 35), 0);
  export_button->SetName(L"Hide");
  export_button->SetImages(kExportButtonPng, L"PNG", kExportButtonPng, L"PNG", kExportButtonPng,
                           L"PNG", kExportButtonPng, L"PNG");
  export_button->SetImageMode(2);
  export_button->SetTextColors(StStateColors{kWhiteText, 0, 0, 0, true});
  export_button->SetFontSize(16);
  export_button->SetTextFormat(5);
  export_button->SetText(L"日志保存", false);
  Place(export_button, 0, 139, 0, 0);
  export_button->SetAlign(kAlignCenterH);
  export_button->CxAncestor::ConnectClick([this] { ExportLogs(); });
  AddControl(export_button, true);

  CreateLinkRow();
  handled = false;
  return 0;
}

// Lays the links out from their measured widths, so the row follows the text. At 96 DPI with both
// links 45 wide, the separator stands at 50, the second link at 56, and the row is 45 + 11 + 45 +
// 1 = 102 wide.
void InfoWnd::CreateLinkRow() {
  auto* row = new CxTab();
  row->Create(nullptr, CxRect(0, 0, 100, 20), 0);
  row->SetLayoutMode(1);

  CxButton* privacy = NewLink(L"License", L"隐私政策", kPrivacyPolicyUrl);
  Place(privacy, 1, 1, 0, 0);
  const int first = privacy->GetRect()->Width();

  auto* separator = new CxButton();
  separator->Create(nullptr, CxRect(0, 0, 1, 11), 0);
  separator->SetBkColors(0, 0, 0, kGreyText);
  // A one-pixel-wide button serves as the dividing line; disabled, it takes no clicks.
  separator->SetEnable(false);
  const CxRect separator_pos(first + ScaleByDpi(5), ScaleByDpi(5), 0, 0);
  separator->SetPos(&separator_pos, false);

  CxButton* agreement = NewLink(L"Agreement", L"用户协议", kUserAgreementUrl);
  const CxRect agreement_pos(first + ScaleByDpi(11), ScaleByDpi(1), 0, 0);
  agreement->SetPos(&agreement_pos, false);
  const int second = agreement->GetRect()->Width();

  row->AddChild(privacy, true);
  row->AddChild(separator, true);
  row->AddChild(agreement, true);
  const CxRect size(0, 0, first + ScaleByDpi(11) + second + ScaleByDpi(1), ScaleByDpi(20));
  row->SetRect(&size, false);
  // Placed and centred only now that the row has its final width.
  Place(row, 0, -67, 0, 0);
  row->SetAlign(kAlignCenterH);
  AddControl(row, true);
}

// ---- Export ----

void InfoWnd::ExportLogs() {
  // Checked before the dialog opens, so the user is not asked for a path that Start would refuse.
  if (exporter_.IsRunning()) return;
  const std::wstring proposed = ExportArchiveName(CurrentTime64());
  const std::wstring chosen = choose_path_ ? choose_path_(proposed, m_hWnd) : std::wstring();
  if (chosen.empty()) return;
  HWND window = m_hWnd;
  // This callback runs on the worker thread. It captures the window handle by value instead of
  // this, so it reads no member from there.
  exporter_.Start(make_job_(WideToUtf8(chosen)), [window](const LogExportOutcome& outcome) {
    auto posted = std::make_unique<LogExportOutcome>(outcome);
    if (PostMessageW(window, kExportDoneMessage, 0, reinterpret_cast<LPARAM>(posted.get()))) {
      // Once posted, the outcome belongs to the message and OnExportDone frees it; if posting
      // fails, the unique_ptr still owns it and frees it here.
      posted.release();
    }
  });
}

LRESULT InfoWnd::OnExportDone(UINT, WPARAM, LPARAM lParam, bool&) {
  // Takes ownership before anything else, so the outcome is freed on each way out.
  const std::unique_ptr<LogExportOutcome> outcome(reinterpret_cast<LogExportOutcome*>(lParam));
  if (outcome == nullptr) return 0;
  // Every status but kWritten gives the user the same failure text; the status and exit code go to
  // the log only.
  const bool written = outcome->status == LogExportOutcome::Status::kWritten;
  if (!written) {
    RTC_LOG(LS_WARNING) << "log export failed: status " << static_cast<int>(outcome->status)
                        << ", archiver exit " << outcome->exit_code;
  }
  messages_.ShowMessage(m_hWnd, kNoticeTitle, written ? kExportWritten : kExportFailed, false,
                        nullptr);
  return 0;
}

// ---- Paint ----

LRESULT InfoWnd::OnPaint(UINT, WPARAM, LPARAM, bool&) {
  PaintBuffered(m_hWnd, [this](HDC buffer, const RECT& client) { PaintWindow(buffer, client); });
  return 0;
}

void InfoWnd::PaintWindow(HDC memory, const RECT& client) {
  {
    CxGraphics g(memory, client);
    const CxRect whole(client, true);
    const Gdiplus::Color fill(254, 254, 254, 254);
    FillRectColor(g, &whole, &fill);
    PaintControls(g);
    // Drawn last, so that no control covers the border.
    PaintBorder(g, whole);
  }
}

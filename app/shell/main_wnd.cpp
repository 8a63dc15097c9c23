/*
 * Builds the main window and steers what the user sees: a splash first, then one of three pages
 * under a fixed header, and a small floating stop window while the main one is hidden during a
 * share. WM_CREATE builds everything; the engine's start is a callback used once, reached from the
 * splash's first paint or, at the latest, from the splash timer, which then shows the window and
 * begins the search. Showing the main window hides the floating one, and sharing_ decides whether
 * hiding it brings the floating one back. On WM_DESTROY the timers stop and borrowed member
 * controls are taken out of their parents before the base class sees the message.
 */
#include "app/shell/main_wnd.h"

#include "app/base/language_table.h"
#include "app/engine/ui_thread_messages.h"
#include "app/shell/buffered_paint.h"
#include "app/shell/flash_wnd.h"
#include "app/shell/window_centre.h"
#include "app/shell/control_place.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/dialog.h"
#include "uilib/base/dpi.h"
#include "uilib/base/global_timer.h"
#include "uilib/controls/static_label.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"
#include "uilib/render/image_prefetch.h"
#include "uilib/windows/wnd_task.h"

namespace {

const Gdiplus::Color kBackground(255, 0, 16, 49);
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kHintGrey = 0xFF9A9A9A;
constexpr ARGB kSeparator = 0xFF192746;
constexpr ARGB kMarker = 0xFF8B92A2;
// Alpha 0, so the white in the lower bytes does not show.
constexpr ARGB kClear = 0x00FFFFFF;
// WS_EX_TOPMOST | WS_EX_TOOLWINDOW.
constexpr DWORD kFloatingExStyle = 0x88;
// Centred, vertically centred, one line.
constexpr UINT kHintLineFormat = 0x25;
// The nothing-found page's hints, line by line: the library centres a wrapped text as one
// block (its lines flush left inside it) and breaks Chinese text between any two characters,
// words included, so each line is a centred line of its own, broken between words.
struct HintLine {
  const wchar_t* text;
  int top;
  // Passed to SetEnable as it stands.
  bool enabled;
};
// The tops step by kHintLineHeight, so the lines touch without overlapping: 155 + 20 = 175, 175 +
// 20 = 195. The last ends at 215, inside the page's height of 249, and the picture above them ends
// at 50 + 94 = 144.
constexpr HintLine kHintLines[] = {
    {L"请确保电脑与设备接入同一网络", 155, true},
    {L"若未“刷新”到设备，请点击“添加”", 175, false},
    {L"通过IP添加设备", 195, false},
};
constexpr int kHintLineHeight = 20;
// Must match the width the three pages are created with: a hint line starts at the page's left
// edge, and its text is centred over this width.
constexpr int kPageWidth = 260;
// The scroll bar's parts by number: 0 the bar, 1 and 2 the arrows, 3 the thumb.
constexpr int kScrollPartThumb = 3;

void SetAllTextColors(CxAncestor* control, ARGB colour) {
  control->SetTextColors(StStateColors{colour, 0, 0, 0, true});
}

// Returns a bar that nothing here deletes; the callers hand it on with AddControl(..., true).
CxStatic* NewBar(int width, int height, int left, int top, ARGB colour) {
  auto* bar = new CxStatic();
  bar->Create(nullptr, CxRect(0, 0, width, height), 0);
  bar->SetBkColors(colour, kClear, kClear, kClear);
  bar->SetMarkup(true);
  Place(bar, left, top);
  return bar;
}

// A hint line as wide as its page, its text centred on it.
CxButton* NewHintLine(const HintLine& line) {
  auto* hint = new CxButton();
  hint->Create(nullptr, CxRect(0, 0, kPageWidth, kHintLineHeight), 0);
  hint->SetText(line.text, false);
  SetAllTextColors(hint, kHintGrey);
  hint->SetTextFormat(kHintLineFormat);
  hint->SetFontSize(12);
  Place(hint, 0, line.top);
  hint->SetEnable(line.enabled);
  return hint;
}

}  // namespace

MainWnd::MainWnd(HINSTANCE module) : module_(module) {}

MainWnd::~MainWnd() {
  // A std::thread destroyed while still joinable ends the process, so the worker is joined first.
  // This blocks until the worker returns.
  if (stop_worker_.joinable()) stop_worker_.join();
  // The hook captures this and must not outlive the object.
  SetPreTranslateHook(nullptr);
  // DestroyWindow sends WM_DESTROY before it returns, so OnDestroy runs here while the members it
  // uses still exist.
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  if (floating_.m_hWnd != nullptr) DestroyWindow(floating_.m_hWnd);
}

// From 104 on, the PNG numbers follow the order in which CreateHeader, CreatePages,
// CreateFloatingWindow and CreateStartButton use them; a picture moved or replaced there needs the
// same change here.
void MainWnd::PrefetchArtwork() {
  // In the order the splash and the controls load them.
  PrefetchResourceImages(L"PNG", {126, 127, 125, 104, 159, 107, 149, 145, 148, 146, 128,
                                  138, 137, 119, 123, 124, 121, 166, 167, 168, 169});
  PrefetchResourceImages(L"GIF", {132});
}

HWND MainWnd::CreateMainWindow() {
  const RECT rect{0, 0, ScaleByDpi(kWidth), ScaleByDpi(kHeight)};
  // WM_CREATE is handled inside this call, so once it returns a window, OnCreate has already built
  // the controls and set the splash timer.
  HWND window = Create(nullptr, rect, kTitle, kStyle, 0);
  if (window == nullptr) return nullptr;
  CentreWindow(window);
  SetPreTranslateHook([this](MSG* msg) { return PreTranslateMessage(msg); });
  return window;
}

// Null before OnCreate has made the splash, and whenever the splash has no window.
HWND MainWnd::splash_window() const { return splash_ != nullptr ? splash_->m_hWnd : nullptr; }

bool MainWnd::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                   LRESULT& result, DWORD mapId) {
  if (mapId != 0) return false;
  CxMsgMap map(msg, wParam, lParam, result);
  if (map.On(WM_CREATE, this, &MainWnd::OnCreate) ||
      map.On(WM_DESTROY, this, &MainWnd::OnDestroy) || map.On(WM_PAINT, this, &MainWnd::OnPaint) ||
      map.On(WM_TIMER, this, &MainWnd::OnTimer) ||
      map.On(WM_SYSCOMMAND, this, &MainWnd::OnSysCommand) ||
      map.On(WM_CXLIST_DBLCLK, this, &MainWnd::OnListNotify) ||
      map.On(WM_CXLIST_CLICK, this, &MainWnd::OnListNotify) ||
      map.On(WM_DEVICE_FOUND, this, &MainWnd::OnDeviceFoundMsg) ||
      map.On(WM_DEVICE_REMOVED, this, &MainWnd::OnDeviceRemovedMsg) ||
      map.On(WM_DEVICE_SESSION_ENDED, this, &MainWnd::OnSessionEndedMsg) ||
      map.On(WM_NETWORK_CHANGED, this, &MainWnd::OnNetworkChangedMsg) ||
      map.On(WM_SHOW_MAIN_WINDOW, this, &MainWnd::OnShowMainWindow) ||
      map.On(WM_DISPLAYCHANGE, this, &MainWnd::OnDisplayChange))
    return true;
  return UiBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

// The quit message is posted once the window is finished with, not in OnDestroy, so the message
// loop keeps running until the teardown is over.
void MainWnd::OnFinalMessage(HWND hwnd) {
  UiBase::OnFinalMessage(hwnd);
  PostQuitMessage(0);
}

LRESULT MainWnd::OnCreate(UINT, WPARAM, LPARAM, bool& handled) {
  ui_thread_id_ = GetCurrentThreadId();
  // Holds the handle from here until OnDestroy clears it.
  window_.store(m_hWnd);
  SetBkColor(kBackground);
  splash_ = std::make_unique<FlashWnd>(module_);
  // The engine's start takes a while on the UI thread: it waits for the splash to be drawn.
  HWND window = m_hWnd;
  // Posted, not called: StartEngine runs from the message loop after OnCreate has returned. The
  // controls therefore exist by then, even when the line below queues it before CreateControls has
  // run.
  auto start_engine = [this, window] { PostWindowTask(window, [this] { StartEngine(); }); };
  splash_->SetOnFirstPaint(start_engine);
  // Without a splash window there is no first paint to wait for, so the start is queued at once.
  if (splash_->CreateSplash(m_hWnd) == nullptr) start_engine();
  CreateControls();
  ShowPage(0);
  tray_.Create();
  tray_.SetOwner(this);
  // OnSplashTimer kills this timer on its first tick, so the task runs once.
  SetGlobalTimer(kSplashTimer,
                 new StTimerTask([this](W_L_PARAM& argument) { OnSplashTimer(argument); },
                                 kSplashMs, W_L_PARAM()),
                 0);
  // Clearing handled lets the base class see WM_CREATE as well.
  handled = false;
  return 1;
}

void MainWnd::CreateControls() {
  CreateHeader();
  CreatePages();
  CreateFloatingWindow();
  CreateStartButton();
}

// Ownership follows AddControl's last argument throughout this file: controls made with new are
// added with true and not deleted here, while members such as status_ are added with false because
// they live as long as this object. Passing true for a member would have it deleted as if it came
// from the heap.
void MainWnd::CreateHeader() {
  auto* logo = new CxStatic();
  logo->Create(nullptr, CxRect(0, 0, 90, 12), 0);
  logo->CxAncestor::SetImageMode(2);
  logo->SetBkImages(104, L"PNG", -1, L"", -1, L"", -1, L"");
  logo->SetMarkup(true);
  Place(logo, 20, 20);
  AddControl(logo, true);

  auto* about = new CxButton();
  about->Create(nullptr, CxRect(0, 0, 14, 14), 0);
  about->CxAncestor::SetImageMode(2);
  about->SetBkImages(159, L"PNG", -1, L"", -1, L"", -1, L"");
  about->SetMarkup(true);
  about->SetName(L"About");
  Place(about, 114, 18);
  about->CxAncestor::ConnectClick([this] { OnAboutClicked(); });
  AddControl(about, true);

  // Both carry the name "Mini"; neither is ever looked up by it.
  auto* minimise = new CxButton();
  minimise->Create(nullptr, CxRect(0, 0, 12, 10), 0);
  minimise->SetIcons(1, 107, L"PNG", -1, L"", -1, L"", -1, L"");
  minimise->SetName(L"Mini");
  Place(minimise, -42, 11);
  minimise->CxAncestor::ConnectClick([this] { OnMinimizeClicked(); });
  AddControl(minimise, true);

  auto* close = new CxButton();
  close->Create(nullptr, CxRect(0, 0, 12, 12), 0);
  close->SetIcons(1, 149, L"PNG", -1, L"", -1, L"", -1, L"");
  close->SetName(L"Mini");
  Place(close, -18, 11);
  close->CxAncestor::ConnectClick([this] { ConfirmExit(); });
  AddControl(close, true);

  status_.Create(nullptr, CxRect(0, 0, 98, 16), 0);
  status_.SetText(L"正在查找设备...", true);
  SetAllTextColors(&status_, kWhite);
  status_.SetFontSize(14);
  status_.SetName(L"Status");
  Place(&status_, 19, 70);
  status_.SetEnable(false);
  AddControl(&status_, false);

  loading_.Create(nullptr, CxRect(0, 0, 40, 40), 0);
  loading_.SetName(L"Loading");
  loading_.SetImages(132, L"GIF", -1, L"", -1, L"", -1, L"");
  loading_.SetImageMode(2);
  Place(&loading_, 212, 60);
  loading_.CxAncestor::ConnectClick([this] { StartSearch(); });
  AddControl(&loading_, false);

  add_.Create(nullptr, CxRect(0, 0, 24, 24), 0);
  add_.SetName(L"AddDevice");
  add_.CxAncestor::SetImageMode(2);
  add_.SetBkImages(145, L"PNG", -1, L"", -1, L"", 148, L"PNG");
  Place(&add_, 262, 68);
  add_.CxAncestor::ConnectClick([this] { OnAddDeviceClicked(); });
  AddControl(&add_, false);

  // Created here but not added to the window, unlike the other header members. OnDestroy has to
  // take it out of wherever it was put before its parent goes.
  delete_.Create(nullptr, CxRect(0, 0, 12, 13), 0);
  delete_.SetName(L"DelDevice");
  delete_.CxAncestor::SetImageMode(2);
  delete_.SetBkImages(146, L"PNG", -1, L"", -1, L"", -1, L"");
  Place(&delete_, 240, 9);
  delete_.CxAncestor::ConnectClick([this] { OnDelDeviceClicked(); });

  AddControl(NewBar(260, 1, 20, 95, kSeparator), true);
  // The marker covers rows 94 and 95, so it overlaps the separator's single row 95 along the left
  // 112 of its 260 units.
  AddControl(NewBar(112, 2, 20, 94, kMarker), true);
}

// The three pages share the place (20, 111), so they rely on ShowPage to leave just one visible.
// The list page is 230 high and ends at 341, just above the separator at 344.
void MainWnd::CreatePages() {
  tab0_.Create(nullptr, CxRect(0, 0, 260, 249), 0);
  tab0_.SetName(L"Tab0");
  tab0_.SetLayoutMode(0);
  Place(&tab0_, 20, 111);
  AddControl(&tab0_, false);
  tab0_picture_.Create(nullptr, CxRect(0, 0, 116, 94), 0);
  tab0_picture_.CxAncestor::SetImageMode(2);
  tab0_picture_.SetBkImages(128, L"PNG", -1, L"", -1, L"", -1, L"");
  tab0_picture_.SetMarkup(true);
  // Centred across the page: (260 - 116) / 2 = 72.
  Place(&tab0_picture_, 72, 80);
  tab0_picture_.SetEnable(false);
  // The picture is a member, yet a page queues its children for deletion when destroyed; OnDestroy
  // must therefore remove it first. The same holds for list_ in tab1_. Any further member added to
  // a page needs its own RemoveChild there.
  tab0_.AddChild(&tab0_picture_, true);

  tab1_.Create(nullptr, CxRect(0, 0, 260, 230), 0);
  tab1_.SetName(L"Tab1");
  tab1_.SetLayoutMode(0);
  Place(&tab1_, 20, 111);
  AddControl(&tab1_, false);
  list_.Create(nullptr, CxRect(0, 0, 260, 230), 0);
  list_.SetName(L"DeviceList");
  list_.SetScrollBarImages(kScrollPartThumb, 138, L"PNG", 138, L"PNG", 138, L"PNG", -1, L"");
  list_.SetScrollBarPartAlpha(kScrollPartThumb, 0.5f, 1.0f, 1.0f, 1.0f);
  list_.SetScrollBarImages(0, 137, L"PNG", 137, L"PNG", 137, L"PNG", 137, L"PNG");
  list_.SetScrollFlags(kListScrollVertical);
  list_.SetScrollBarWidth(12);
  list_.SetKeepHotItem(true);
  Place(&list_, 0, 0);
  tab1_.AddChild(&list_, true);

  tab2_.Create(nullptr, CxRect(0, 0, 260, 249), 0);
  tab2_.SetName(L"Tab2");
  tab2_.SetLayoutMode(0);
  Place(&tab2_, 20, 111);
  AddControl(&tab2_, false);
  // Made with new and left to the page, so unlike tab0_picture_ it needs no removal in OnDestroy.
  auto* nothing = new CxButton();
  nothing->Create(nullptr, CxRect(0, 0, 116, 94), 0);
  nothing->CxAncestor::SetImageMode(2);
  nothing->SetBkImages(119, L"PNG", -1, L"", -1, L"", -1, L"");
  nothing->SetMarkup(true);
  Place(nothing, 72, 50);
  nothing->SetEnable(false);
  tab2_.AddChild(nothing, true);
  for (const HintLine& line : kHintLines) tab2_.AddChild(NewHintLine(line), true);

  AddControl(NewBar(260, 1, 20, 344, kSeparator), true);
}

void MainWnd::CreateFloatingWindow() {
  const int cx = GetSystemMetrics(SM_CXFULLSCREEN);
  const int cy = GetSystemMetrics(SM_CYFULLSCREEN);
  floating_.SetDragOnClick(true);
  floating_.SetLayered(true);
  floating_.SetBkImageMode(2);
  floating_.SetDragOnMove(true);
  const RECT rect{cx - 66, cy - 116, cx - 20, cy - 70};
  // On failure m_hWnd stays null and the program goes on without a floating window, which is why
  // the code that shows, hides or moves it tests the handle first.
  if (floating_.Create(nullptr, rect, kFloatingTitle, WS_POPUP, kFloatingExStyle) == nullptr)
    return;
  // The rectangle above uses unscaled offsets; this moves the window by scaled ones and keeps its
  // size. At 150 % the offsets 66 and 116 become 99 and 174.
  SetWindowPos(floating_.m_hWnd, nullptr, cx - ScaleByDpi(66), cy - ScaleByDpi(116), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
  auto* stop = new CxButton();
  stop->Create(nullptr, CxRect(), 0);
  stop->CxAncestor::SetImageMode(2);
  stop->SetBkImageAlpha(0.6f, 1.0f, 1.0f, 0.6f);
  stop->SetBkImages(123, L"PNG", 124, L"PNG", 121, L"PNG", 123, L"PNG");
  stop->SetName(L"FloatingStop");
  stop->FitToImages(true);
  Place(stop, 0, 0);
  stop->SetMarkup(true);
  stop->CxAncestor::ConnectClick([this] { StopSharing(); });
  floating_.AddControl(stop, true);
  PostMessage(floating_.m_hWnd, WM_SIZE, 0, 0);
}

// Does not test the handle itself; both callers here do so first. It leaves the window hidden, so
// a caller that wants it seen must show it afterwards.
void MainWnd::PlaceFloatingWindow() {
  // Near the bottom-right corner of the screen as it is now; hidden until shown again.
  const int cx = GetSystemMetrics(SM_CXFULLSCREEN);
  const int cy = GetSystemMetrics(SM_CYFULLSCREEN);
  // With a size of 140 and an offset of 200, the window ends 60 short of the right and bottom
  // edges.
  SetWindowPos(floating_.m_hWnd, nullptr, cx - 200, cy - 200, 140, 140,
               SWP_HIDEWINDOW | SWP_NOREDRAW);
  PostMessage(floating_.m_hWnd, WM_SIZE, 0, 0);
}

void MainWnd::ShowFloatingWindow(int command) {
  if (floating_.m_hWnd == nullptr) return;
  // The screen may have changed since it was last placed: it shows only where it can be seen.
  RECT window{};
  GetWindowRect(floating_.m_hWnd, &window);
  MONITORINFO monitor;
  // All four edges must lie within the nearest monitor: on one spanning 0 to 1920, a window
  // reaching from 1800 to 1940 counts as not seen and is placed anew. A failed query counts the
  // same, and the && then keeps the monitor's rectangle from being read.
  const bool seen = GetMonitorInfoW(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &monitor) &&
                    window.left >= monitor.rcMonitor.left && window.top >= monitor.rcMonitor.top &&
                    window.right <= monitor.rcMonitor.right &&
                    window.bottom <= monitor.rcMonitor.bottom;
  if (!seen) PlaceFloatingWindow();
  ShowWindow(floating_.m_hWnd, command);
}

void MainWnd::CreateStartButton() {
  start_.Create(nullptr, CxRect(0, 0, 115, 34), 0);
  start_.SetName(L"Start");
  start_.CxAncestor::SetImageMode(4);
  start_.SetTextFormat(0x25);
  start_.SetFontWeight(700);
  start_.SetFontSize(13);
  SetStartButtonLook(false);
  Place(&start_, 0, 366);
  start_.SetAlign(kAlignCenterH);
  start_.SetEnable(false);
  start_.CxAncestor::ConnectClick([this] { OnStartClicked(); });
  AddControl(&start_, false);
}

// Each branch sets pictures, alphas, text and colour, so switching either way leaves nothing of
// the other look behind. A property added to one branch must be added to the other too.
void MainWnd::SetStartButtonLook(bool stop) {
  if (stop) {
    start_.SetBkImages(170, L"PNG", 170, L"PNG", 170, L"PNG", 170, L"PNG");
    start_.SetBkImageAlpha(1.0f, 1.0f, 1.0f, 1.0f);
    start_.SetText(g_LanguageTable.GetText(L"ZAL_TXT_END"), false);
    SetAllTextColors(&start_, 0xFEFF0000);
  } else {
    start_.SetBkImages(166, L"PNG", 167, L"PNG", 168, L"PNG", 169, L"PNG");
    start_.SetBkImageAlpha(1.0f, 0.8f, 1.0f, 1.0f);
    start_.SetText(g_LanguageTable.GetText(L"ZAL_TXT_START"), false);
    SetAllTextColors(&start_, 0xFEFFFFFF);
  }
}

// Page 0 holds the picture shown from creation on, 1 the device list, 2 the nothing-found hints.
// Any other index hides all three.
void MainWnd::ShowPage(int index) {
  tab0_.SetVisible(index == 0);
  tab1_.SetVisible(index == 1);
  tab2_.SetVisible(index == 2);
}

// May be called several times, by the splash's posted task and by the splash timer, but runs the
// start once. The callback is taken out before it is called, so a call made while the start is
// still running finds nothing either. The explicit nullptr is needed because a moved-from
// std::function is not guaranteed to be empty.
void MainWnd::StartEngine() {
  std::function<void()> start = std::move(engine_start_);
  engine_start_ = nullptr;
  if (start) start();
}

void MainWnd::OnSplashTimer(W_L_PARAM&) {
  // Killed before the engine's start, which can take a while, so that no further tick repeats
  // these steps.
  KillGlobalTimer(kSplashTimer, 0);
  // A splash never drawn (never mapped) must not keep the engine from starting.
  StartEngine();
  // Posted, so the splash handles it after this function has returned to the message loop; by then
  // the main window is already shown and there is no gap between the two.
  if (HWND splash = splash_window()) PostMessage(splash, WM_CLOSE, 0, 0);
  ShowAndActivate();
  StartSearch();
}

void MainWnd::ShowAndActivate() {
  if (m_hWnd == nullptr) return;
  ShowWindow(m_hWnd, SW_SHOWNORMAL);
  BringWindowToFront();
  if (floating_.m_hWnd != nullptr) {
    ShowWindow(floating_.m_hWnd, SW_HIDE);
    floating_.Invalidate();
  }
}

void MainWnd::BringWindowToFront() {
  ShowWindow(m_hWnd, SW_SHOWNORMAL);
  // Topmost and straight back again: this lifts the window above the others without keeping it
  // there. SetForegroundWindow alone may be refused by the system when another program has the
  // focus.
  SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(m_hWnd);
}

// With hide_main false the main window stays as it is and just the floating one is brought in line
// with sharing_.
void MainWnd::HideToTray(bool hide_main) {
  if (floating_.m_hWnd != nullptr) {
    if (sharing_) {
      ShowFloatingWindow(SW_SHOWNORMAL);
    } else {
      ShowWindow(floating_.m_hWnd, SW_HIDE);
    }
    floating_.Invalidate();
  }
  if (hide_main && m_hWnd != nullptr) ShowWindow(m_hWnd, SW_HIDE);
}

void MainWnd::OnMinimizeClicked() { HideToTray(true); }

void MainWnd::OnAboutClicked() {
  if (dialogs_.show_about) dialogs_.show_about(m_hWnd);
}

void MainWnd::OnTrayCommand(int command) {
  if (command == kTrayCommandOpenPanel) ShowAndActivate();
  // Takes the same path as the header's close button, so leaving from the tray asks too.
  if (command == kTrayCommandExit) ConfirmExit();
}

LRESULT MainWnd::OnPaint(UINT, WPARAM, LPARAM, bool&) {
  PaintBuffered(m_hWnd, [this](HDC buffer, const RECT& client) { PaintWindow(buffer, client); });
  return 0;
}

void MainWnd::PaintWindow(HDC memory, const RECT& client) {
  {
    // The scope ends the graphics object before PaintHooks gets the same device context, since
    // GDI+ may hold back drawing until it is flushed or destroyed.
    CxGraphics g(memory, client);
    const CxRect whole(client, true);
    FillRectColor(g, &whole, &kBackground);
    PaintControls(g);
  }
  PaintHooks(&memory, client);
}

LRESULT MainWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
  // The system uses the low four bits of a WM_SYSCOMMAND parameter itself, so they are masked off
  // before comparing: 0xF023 becomes 0xF020, SC_MINIMIZE.
  const WPARAM command = wParam & 0xFFF0;
  if (command == SC_MINIMIZE) {
    // Hidden rather than turned into an icon, which is why SC_RESTORE below has to show a hidden
    // window before it looks at the iconic state.
    ShowWindow(m_hWnd, SW_HIDE);
    return 0;
  }
  if (command == SC_RESTORE) {
    if (!IsWindowVisible(m_hWnd)) ShowWindow(m_hWnd, SW_SHOW);
    if (IsIconic(m_hWnd)) {
      ShowWindow(m_hWnd, SW_RESTORE);
      return 0;
    }
  }
  handled = false;
  return 0;
}

// Takes the list's click and double-click messages without acting on them.
LRESULT MainWnd::OnListNotify(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT MainWnd::OnShowMainWindow(UINT, WPARAM, LPARAM, bool&) {
  ShowAndActivate();
  return 0;
}

LRESULT MainWnd::OnDisplayChange(UINT, WPARAM, LPARAM, bool&) {
  // Placed on the new screen also while no share runs, so that the next share shows it there.
  if (floating_.m_hWnd != nullptr) {
    PlaceFloatingWindow();
    // PlaceFloatingWindow has just hidden the window, so a running share must show it again.
    if (sharing_) ShowWindow(floating_.m_hWnd, SW_RESTORE);
  }
  // The tray host may have gone with the old screen.
  tray_.AddIcon();
  return 0;
}

LRESULT MainWnd::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  window_.store(nullptr);
  tray_.DeleteIcon();
  // The splash timer has normally been killed by its own tick; killing it again covers a window
  // destroyed before that. The timer tasks capture this, so none may fire after the object is
  // gone.
  KillGlobalTimer(kSplashTimer, 0);
  KillGlobalTimer(kReconnectTimer, 0);
  KillGlobalTimer(kNetworkSearchTimer, 0);
  KillGlobalTimer(kStaleDeviceTimer, 0);
  KillTimer(m_hWnd, kSearchTimer);
  StopFlashTimer();
  flashes_.clear();
  messages_.Destroy();
  // The members the pages and the list hold without owning them leave before the controls go:
  // pages and rows queue their children for deletion when destroyed.
  TakeDeleteButtonOut();
  tab1_.RemoveChild(&list_);
  tab0_.RemoveChild(&tab0_picture_);
  // Passed on to the base class at the very end, when the borrowed controls are already out of
  // their parents.
  handled = false;
  return 0;
}

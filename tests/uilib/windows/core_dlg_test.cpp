/*
 * Exercises modal and modeless dialogs: the nested modal loop, sizing, shape, layered
 * presentation, DPI changes, and messages handed on to controls or a notify window. The fixture
 * gives the tests a visible owner window and a screen DPI of 96. Work meant for inside a modal
 * loop is posted to the owner beforehand, because DoModal blocks until the dialog ends. Modeless
 * tests send messages directly and turn the loop themselves where a result arrives later.
 */
#include "uilib/windows/core_dlg.h"

#include <gtest/gtest.h>

#include <chrono>

#include <gdk/gdk.h>

#include "platform/win/host_surface.h"
#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/windows/window_fixture.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/dlg_host.h"
#include "uilib/windows/wnd_messages.h"
#include "uilib/windows/wnd_task.h"

using namespace std::chrono_literals;

namespace {

class CoreDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenDpiForTesting(96);
    ASSERT_NE(owner.Create(nullptr, RECT{100, 100, 700, 500}, L"owner", WS_POPUP | WS_VISIBLE, 0),
              nullptr);
  }
  void TearDown() override {
    if (owner.m_hWnd != nullptr) DestroyWindow(owner.m_hWnd);
    PumpFor(50ms);
  }

  Probe<CxCoreUi> owner;
};

// State the modal-loop test's timer procedures share.
int g_ticks = 0;
int g_posted = 0;
// Points at a dialog on the test's stack, so it is set just before DoModal and cleared after it.
// Timer procedures take no user data, hence the globals.
CxCoreDlg* g_dialog = nullptr;

void CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

// Ends the dialog once the timer has ticked and both posted tasks have run.
void FinishWhenDone(HWND, UINT, UINT_PTR, DWORD) {
  // The timer starts before DoModal creates the window, so a tick may find no handle yet.
  if (g_dialog == nullptr || g_dialog->m_hWnd == nullptr) return;
  if (g_ticks >= 3 && g_posted == 2) {
    // The end code has to be in place before the close is handled: a plain WM_CLOSE ends a modal
    // dialog with IDCANCEL. Posting lets this procedure return first.
    g_dialog->SetEndCode(42);
    PostMessageW(g_dialog->m_hWnd, WM_CLOSE, 0, 0);
  }
}

TEST_F(CoreDlgTest, ModalLoopKeepsTimersAndPostedMessagesRunning) {
  Probe<CxCoreDlg> dialog;
  dialog.SetWindowSize(CxSize(240, 157), true);
  g_ticks = 0;
  g_posted = 0;
  g_dialog = &dialog;
  bool ownerDisabled = false;
  // Runs from inside the dialog's nested loop, and posts once more from there.
  PostWindowTask(owner.m_hWnd, [&] {
    ++g_posted;
    ownerDisabled = !IsWindowEnabled(owner.m_hWnd);
    PostWindowTask(owner.m_hWnd, [] { ++g_posted; });
  });
  // Timers without a window call back through whichever loop dispatches messages on this thread,
  // here the dialog's own. Their ids are generated, so KillTimer needs the returned values.
  const UINT_PTR ticker = SetTimer(nullptr, 0, 20, &CountTick);
  const UINT_PTR finisher = SetTimer(nullptr, 0, 50, &FinishWhenDone);
  const INT_PTR code = dialog.DoModal(owner.m_hWnd);
  KillTimer(nullptr, ticker);
  KillTimer(nullptr, finisher);
  g_dialog = nullptr;
  EXPECT_EQ(code, 42);
  EXPECT_GE(g_ticks, 3);
  EXPECT_EQ(g_posted, 2);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
  EXPECT_TRUE(dialog.GetWndCore()->IsModal());
}

TEST_F(CoreDlgTest, ModalDialogIsSizedAndCentredOverItsParent) {
  SetScreenDpiForTesting(144);
  Probe<CxCoreDlg> dialog;
  dialog.SetWindowSize(CxSize(240, 157), true);
  RECT seen{};
  PostWindowTask(owner.m_hWnd, [&] {
    GetWindowRect(dialog.m_hWnd, &seen);
    EndDialog(dialog.m_hWnd, 1);
  });
  EXPECT_EQ(dialog.DoModal(owner.m_hWnd), 1);
  SetScreenDpiForTesting(96);
  // At 144 DPI the factor is 144/96 = 1.5: 240 becomes 360, and 157 becomes 235.5, cut to 235.
  EXPECT_EQ(seen.right - seen.left, 360);
  EXPECT_EQ(seen.bottom - seen.top, 235);
  // The owner spans 100 to 700 across and 100 to 500 down, so its centre is (400, 300). Two pixels
  // of slack absorb the halving of odd sums.
  EXPECT_NEAR((seen.left + seen.right) / 2, 400, 2);
  EXPECT_NEAR((seen.top + seen.bottom) / 2, 300, 2);
}

TEST_F(CoreDlgTest, CloseEndsAModalDialogWithCancelAndDestroysAModelessOne) {
  Probe<CxCoreDlg> modal;
  // The handle is read when the task runs, since there is no window until DoModal has created one.
  PostWindowTask(owner.m_hWnd, [&] { PostMessageW(modal.m_hWnd, WM_CLOSE, 0, 0); });
  EXPECT_EQ(modal.DoModal(owner.m_hWnd), IDCANCEL);

  Probe<CxCoreDlg> modeless;
  ASSERT_NE(modeless.CreateModeless(owner.m_hWnd), nullptr);
  // Sent rather than posted, so the window must be gone when the call returns, without pumping.
  SendMessageW(modeless.m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(modeless.m_hWnd, nullptr);
}

// With no requested size and nothing to scale, initialisation posts a size of (0, 0): the
// shape then takes the client area, or the dialog would be cut down to a few pixels.
TEST_F(CoreDlgTest, WithoutARequestedSizeTheShapeCoversTheWholeDialog) {
  Probe<CxCoreDlg> dialog;
  ASSERT_NE(dialog.CreateModeless(owner.m_hWnd), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return dialog.Count(WM_SIZE) > 0; }));
  PumpFor(100ms);
  RECT client{};
  GetClientRect(dialog.m_hWnd, &client);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into a region that must already exist. It returns RGN_ERROR for a window
  // with no region, so this also proves that a shape was set.
  ASSERT_NE(GetWindowRgn(dialog.m_hWnd, region), RGN_ERROR);
  RECT box{};
  GetRgnBox(region, &box);
  DeleteObject(region);
  EXPECT_GE(box.right - box.left, client.right - 4);
  EXPECT_GE(box.bottom - box.top, client.bottom - 4);
  DestroyWindow(dialog.m_hWnd);
}

// A shown dialog made layered presents a frame of its own: the repaint it asks for goes
// through the pending flag, so that the posted request paints.
TEST_F(CoreDlgTest, AVisibleDialogMadeLayeredPresentsAFrame) {
  Probe<CxCoreDlg> dialog;
  dialog.SetWindowSize(CxSize(200, 120), false);
  ASSERT_NE(dialog.CreateModeless(owner.m_hWnd), nullptr);
  ShowWindow(dialog.m_hWnd, SW_SHOW);
  PumpFor(200ms);
  ASSERT_EQ(GetLayeredWindowFrame(dialog.m_hWnd), nullptr);
  dialog.SetLayered(true);
  cairo_surface_t* frame = nullptr;
  // The predicate keeps the surface it found, and the test owns that reference, so it is released
  // below.
  EXPECT_TRUE(PumpUntil([&] { return (frame = GetLayeredWindowFrame(dialog.m_hWnd)) != nullptr; }));
  if (frame != nullptr) cairo_surface_destroy(frame);
  DestroyWindow(dialog.m_hWnd);
}

// Once a layered present has failed, the process gives layering up: a layered dialog that still
// presents its frames turns it off at its next repaint and paints through WM_PAINT again.
TEST_F(CoreDlgTest, ALayeredDialogGivesLayeringUpOnceTheProcessHas) {
  Probe<CxCoreDlg> dialog;
  dialog.SetWindowSize(CxSize(200, 120), false);
  ASSERT_NE(dialog.CreateModeless(owner.m_hWnd), nullptr);
  dialog.SetLayered(true);
  ShowWindow(dialog.m_hWnd, SW_SHOW);
  cairo_surface_t* frame = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (frame = GetLayeredWindowFrame(dialog.m_hWnd)) != nullptr; }));
  cairo_surface_destroy(frame);
  CxCoreUi::DropLayeredStyleMask();
  dialog.Invalidate();
  const bool givenUp = PumpUntil(
      [&] { return (GetWindowLongW(dialog.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) == 0; }, 2s);
  const bool flagOff = !dialog.GetWndCore()->IsLayered();
  // The mask is shared by the process: left dropped, it would carry over into later tests. Both
  // results are captured first, so restoring it cannot affect them.
  CxCoreUi::RestoreLayeredStyleMaskForTesting();
  EXPECT_TRUE(givenUp);
  EXPECT_TRUE(flagOff);
  DestroyWindow(dialog.m_hWnd);
}

TEST_F(CoreDlgTest, AskedForCharactersAndRightClicksReachControls) {
  Probe<CxCoreDlg> dialog;
  dialog.SetWindowSize(CxSize(200, 120), false);
  Swatch swatch(Gdiplus::Color(255, 0, 0, 255), Gdiplus::Color(255, 0, 0, 255));
  swatch.PlaceAt(0, 0, 100, 100);
  dialog.AddControl(&swatch, false);
  ASSERT_NE(dialog.CreateModeless(owner.m_hWnd), nullptr);
  ShowWindow(dialog.m_hWnd, SW_SHOW);
  MSG query{};
  query.message = WM_CHAR;
  EXPECT_EQ(SendMessageW(dialog.m_hWnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&query)),
            DLGC_WANTCHARS);
  // Creating and showing the window may already have sent messages to the swatch; clearing them
  // leaves just the click at (10, 10).
  swatch.messages.clear();
  SendMessageW(dialog.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(swatch.messages, (std::vector<UINT>{WM_RBUTTONUP}));
  DestroyWindow(dialog.m_hWnd);
}

TEST_F(CoreDlgTest, DpiChangeKeepsThePixelSize) {
  Probe<CxCoreDlg> dialog;
  dialog.SetWindowSize(CxSize(400, 300), false);
  ASSERT_NE(dialog.CreateModeless(owner.m_hWnd), nullptr);
  dialog.SetDpiFactor(1.0f);
  // The suggested rectangle is 1.5 times the current 400 by 300. The dialog is expected to ignore
  // it and take just the new factor, 144/96 = 1.5.
  RECT suggested{0, 0, 600, 450};
  SendMessageW(dialog.m_hWnd, WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  RECT rect{};
  GetWindowRect(dialog.m_hWnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 400);
  EXPECT_EQ(rect.bottom - rect.top, 300);
  EXPECT_FLOAT_EQ(dialog.GetDpiFactor(), 1.5f);
  DestroyWindow(dialog.m_hWnd);
}

TEST_F(CoreDlgTest, UpdateWindowPutsALayeredDialogsRepaintOnTheScreenAtOnce) {
  CxCoreDlg dialog;
  dialog.SetWindowSize(CxSize(160, 100), false);
  Swatch swatch(Gdiplus::Color(255, 200, 0, 0), Gdiplus::Color(255, 0, 0, 200));
  swatch.PlaceAt(0, 0, 160, 100);
  dialog.AddControl(&swatch, false);
  ASSERT_NE(dialog.CreateModeless(owner.m_hWnd), nullptr);
  dialog.SetLayered(true);
  ShowWindow(dialog.m_hWnd, SW_SHOWNOACTIVATE);
  ASSERT_TRUE(PumpUntil([&] { return swatch.paints > 0; }));
  // Gives the first frame, in the resting colour, time to reach the screen before the hover colour
  // is asked for.
  PumpFor(100ms);
  RECT rect{};
  GetWindowRect(dialog.m_hWnd, &rect);
  // Repainted and pushed without the loop turning, as a caller blocking the loop would.
  swatch.SetHover(true);
  swatch.Invalidate();
  UpdateWindow(dialog.m_hWnd);
  // Waits for the display server to process what was drawn; the capture could otherwise read the
  // old frame.
  gdk_display_sync(gdk_display_get_default());
  cairo_surface_t* shot = CaptureScreenArea(rect.left + 80, rect.top + 50, 1, 1);
  ASSERT_NE(shot, nullptr);
  // The sampled pixel is the middle of the 160 by 100 dialog. The hover colour's blue of 200 is
  // 0xC8, while the resting colour would read 0xC80000. The mask drops alpha.
  EXPECT_EQ(SurfacePixel(shot, 0, 0) & 0xFFFFFF, 0x0000C8u);
  cairo_surface_destroy(shot);
  DestroyWindow(dialog.m_hWnd);
}

TEST_F(CoreDlgTest, DialogHostPaintsAndForwardsItsNotifications) {
  Probe<CxDlgHost> host;
  host.SetWindowSize(CxSize(160, 100), false);
  host.SetNotifyWnd(owner.m_hWnd);
  host.SetBkColor(Gdiplus::Color(255, 255, 255, 255));
  Swatch swatch(Gdiplus::Color(255, 200, 0, 0), Gdiplus::Color(255, 200, 0, 0));
  swatch.PlaceAt(30, 30, 90, 70);
  host.AddControl(&swatch, false);
  ASSERT_NE(host.CreateModeless(owner.m_hWnd), nullptr);
  ShowWindow(host.m_hWnd, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return swatch.paints > 0; }));
  PumpFor(100ms);
  SaveWindowArtifact(host.m_hWnd, "dialog_host");
  RECT rect{};
  GetWindowRect(host.m_hWnd, &rect);
  test_input::MoveTo(rect.left + 3, rect.top + 3);  // the real pointer rests inside
  test_input::MoveTo(rect.left + 5, rect.top + 5);
  PumpFor(100ms);
  // Puts the host back into its pointer-outside state after the real motion, so that the counted
  // sequence starts with an enter.
  SendMessageW(host.m_hWnd, WM_MOUSELEAVE, 0, 0);
  PumpFor(50ms);
  owner.log.clear();
  // Enter, move inside, leave, enter again: the second move adds nothing, which gives two enters
  // and one leave.
  SendMessageW(host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageW(host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
  SendMessageW(host.m_hWnd, WM_MOUSELEAVE, 0, 0);
  SendMessageW(host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  PumpFor(100ms);
  EXPECT_EQ(owner.Count(WM_CXHOST_MOUSEENTER), 2);
  EXPECT_EQ(owner.Count(WM_CXHOST_MOUSELEAVE), 1);
  DestroyWindow(host.m_hWnd);
}

}  // namespace

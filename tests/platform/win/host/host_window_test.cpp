// Host windows: creation and destruction order, geometry, visibility, styles and owners.

#include <utility>

#include "platform/win/host_window_record.h"
#include "tests/platform/win/host/host_fixture.h"

namespace hosttest {
namespace {

// Drives top-level windows through the Win32 calls and checks both what the calls answer and which
// messages the windows were sent. Windows come from the recording class or from ShowWindowAt, and
// Logged and Sequence read back what was recorded. Where a test counts messages for one action it
// clears Log() first, so that creation traffic stays out of the count. A handler put in
// Answering() settles a message by returning a result and passes on it with nullopt. Tests that
// depend on the display server pump the loop before they read the geometry again.
class HostWindowTest : public HostTest {};

TEST_F(HostWindowTest, CreationSendsTheMessagesInThePlatformsOrder) {
  const HWND hwnd = Keep(CreateWindowExW(0, RecordingClass(), L"t", WS_POPUP | WS_VISIBLE, 100, 120,
                                         300, 200, nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(hwnd, nullptr);
  // Sequence keeps only the listed messages, repeats included, so a missing, doubled or swapped
  // message fails the comparison.
  EXPECT_EQ(
      Sequence(hwnd, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
      (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  const Recorded size = Logged(WM_SIZE, hwnd).front();
  // WM_SIZE carries the client size, width in the low word and height in the high word. A bare
  // WS_POPUP has no frame, so this equals the 300 by 200 asked for.
  EXPECT_EQ(LOWORD(size.lParam), 300);
  EXPECT_EQ(HIWORD(size.lParam), 200);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  RECT r;
  ASSERT_TRUE(GetWindowRect(hwnd, &r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 320);
}

TEST_F(HostWindowTest, RefusedCreationDestroysTheWindowAndAnswersNull) {
  for (UINT refusing : {WM_NCCREATE, WM_CREATE}) {
    Log().clear();
    Answering() = [refusing](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // The two messages refuse differently: WM_NCCREATE with 0, WM_CREATE with -1. A 0 from
      // WM_CREATE would let the creation go on.
      if (message == refusing) return refusing == WM_CREATE ? -1 : 0;
      return std::nullopt;
    };
    EXPECT_EQ(CreateWindowExW(0, RecordingClass(), L"t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    // Counted without a window filter, since the refused creation hands back no handle to filter
    // by.
    EXPECT_EQ(Logged(WM_NCDESTROY).size(), 1u);
  }
}

TEST_F(HostWindowTest, OwnedWindowsAreDestroyedBeforeTheirOwner) {
  const HWND owner = Keep(ShowWindowAt(100, 100, 200, 150));
  // The owned windows are not given to Keep, because destroying the owner must take them along.
  const HWND first = ShowWindowAt(150, 150, 80, 60, WS_POPUP, 0, owner);
  const HWND second = ShowWindowAt(170, 170, 80, 60, WS_POPUP, 0, owner);
  EXPECT_EQ(GetParent(first), owner);  // a popup answers its owner
  EXPECT_EQ(GetWindow(second, GW_OWNER), owner);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(owner));
  std::vector<HWND> destroyed;
  for (const Recorded& r : Log()) {
    if (r.message == WM_DESTROY) destroyed.push_back(r.hwnd);
  }
  ASSERT_EQ(destroyed.size(), 3u);
  // Only the owner's place is fixed, as the last of the three; the order of the two owned windows
  // is left open.
  EXPECT_EQ(destroyed.back(), owner);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(IsWindow(second));
  EXPECT_FALSE(IsWindow(owner));
}

TEST_F(HostWindowTest, SetWindowPosReportsWhatChanged) {
  const HWND hwnd = Keep(ShowWindowAt(100, 100, 200, 150));
  struct Case {
    int x, y, cx, cy;
    UINT flags;
    bool moved, sized;
  };
  // Each case starts from the geometry the one before left: 100,100 200x150, then 130,140, then
  // 260x170. The last must differ from that in both place and size to expect both messages. Zeros
  // stand where a flag makes the call ignore the values.
  const Case cases[] = {
      {130, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER, true, false},
      {0, 0, 260, 170, SWP_NOMOVE | SWP_NOZORDER, false, true},
      {90, 95, 210, 160, SWP_NOZORDER | SWP_NOACTIVATE, true, true},
  };
  for (const Case& c : cases) {
    Log().clear();
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
    EXPECT_EQ(Logged(WM_WINDOWPOSCHANGING, hwnd).size(), 1u);
    EXPECT_EQ(Logged(WM_WINDOWPOSCHANGED, hwnd).size(), 1u);
    EXPECT_EQ(Logged(WM_MOVE, hwnd).size(), c.moved ? 1u : 0u);
    EXPECT_EQ(Logged(WM_SIZE, hwnd).size(), c.sized ? 1u : 0u);
  }
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 90);
  EXPECT_EQ(r.top, 95);
  EXPECT_EQ(r.right - r.left, 210);
  EXPECT_EQ(r.bottom - r.top, 160);
  POINT p{10, 20};
  ClientToScreen(hwnd, &p);
  // Without a frame the client origin is the window's corner, so 90 + 10 gives 100 and 95 + 20
  // gives 115.
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 115);
  // The window manager-free server keeps the asked geometry once the loop has run.
  PumpFor(std::chrono::milliseconds(200));
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 90);
  EXPECT_EQ(r.right - r.left, 210);
}

TEST_F(HostWindowTest, AWindowPlacedWhileHiddenShowsWhereItWasPlaced) {
  const HWND hwnd =
      Keep(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, RecordingClass(), L"placed-hidden",
                           WS_POPUP, 40, 40, 46, 46, nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(hwnd, nullptr);
  Keep(ShowWindowAt(100, 100, 200, 150));
  // Placed and raised above the other while hidden: the raise reaches the server for the hidden
  // X window, which still sits where the toolkit made it (the corner), and the server's word on
  // that comes in before the window shows.
  SetWindowPos(hwnd, HWND_TOP, 1500, 900, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  PumpFor(std::chrono::milliseconds(200));
  RECT placed;
  GetWindowRect(hwnd, &placed);
  EXPECT_EQ(placed.left, 1500);
  EXPECT_EQ(placed.top, 900);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  PumpFor(std::chrono::milliseconds(200));
  GetWindowRect(hwnd, &placed);
  EXPECT_EQ(placed.left, 1500);
  EXPECT_EQ(placed.top, 900);
  int x = 0, y = 0;
  // Asks GDK for the position on the screen, so the result does not rest on GetWindowRect alone.
  gdk_window_get_origin(HostWindow::Local(hwnd)->gdk_window(), &x, &y);
  EXPECT_EQ(x, 1500);
  EXPECT_EQ(y, 900);
}

TEST_F(HostWindowTest, HidingSendsShowWindowFirstAndClearsTheVisibleBit) {
  const HWND hwnd = Keep(ShowWindowAt(100, 100, 120, 80));
  Answering() = [](HWND h, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // Still visible while told.
    if (message == WM_SHOWWINDOW && wParam == FALSE) {
      EXPECT_TRUE(IsWindowVisible(h));
    }
    return std::nullopt;
  };
  // ShowWindow answers whether the window was visible before the call: true for this hide, false
  // for the repeated one below, which also sends no message.
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(Logged(WM_SHOWWINDOW, hwnd).back().wParam, static_cast<WPARAM>(FALSE));
  EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_EQ(Logged(WM_SHOWWINDOW, hwnd).size(), 2u);  // the show at the start and this hide
}

TEST_F(HostWindowTest, StyleWordsAreStoredAndAnnounced) {
  const HWND hwnd = Keep(ShowWindowAt(100, 100, 120, 80, WS_POPUP, WS_EX_TOOLWINDOW));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
  Log().clear();
  // The call replaces the whole word, so the old bits are read and combined first; otherwise
  // WS_EX_TOOLWINDOW would be lost.
  SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_TOPMOST);
  EXPECT_EQ(Sequence(hwnd, {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)),
            WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  // Only WS_POPUP was passed at creation; WS_VISIBLE is in the word because the window is shown.
  EXPECT_EQ(style & (WS_POPUP | WS_VISIBLE), WS_POPUP | WS_VISIBLE);
}

TEST_F(HostWindowTest, WindowFromPointFindsTheTopWindowOfOurs) {
  const HWND below = Keep(ShowWindowAt(100, 100, 200, 200));
  const HWND above = Keep(ShowWindowAt(150, 150, 100, 100));
  // This point lies in both windows, 110,110 only in the lower one and 50,50 in neither. Once the
  // upper window is hidden, the same point must fall through to the lower.
  EXPECT_EQ(WindowFromPoint(POINT{160, 160}), above);
  EXPECT_EQ(WindowFromPoint(POINT{110, 110}), below);
  EXPECT_EQ(WindowFromPoint(POINT{50, 50}), nullptr);
  ShowWindow(above, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{160, 160}), below);
}

// An owner brought forward (a second start or a share's end shows the main window while its box
// is open) stays below what it owns, so the pointer still reaches the box and not the owner it
// disabled.
TEST_F(HostWindowTest, AnOwnerBroughtForwardStaysBelowTheWindowsItOwns) {
  const HWND owner = Keep(ShowWindowAt(100, 100, 200, 200));
  const HWND first = ShowWindowAt(150, 150, 100, 100, WS_POPUP, 0, owner);
  // Owned by the first box and not by the main window, so a raise has to keep a chain of two
  // levels in order.
  const HWND second = ShowWindowAt(160, 160, 100, 100, WS_POPUP, 0, first);
  const HWND other = Keep(ShowWindowAt(100, 100, 40, 40));
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE;
  const std::pair<const char*, std::function<void()>> raises[] = {
      {"foreground", [&] { SetForegroundWindow(owner); }},
      {"topmost and back",
       [&] {
         SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, kKeep);
         SetWindowPos(owner, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
       }},
      {"top of the order", [&] { SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, kKeep); }},
      {"hidden and shown",
       [&] {
         ShowWindow(owner, SW_HIDE);
         ShowWindow(owner, SW_SHOWNORMAL);
       }},
  };
  for (const auto& [how, raise] : raises) {
    SCOPED_TRACE(how);
    raise();
    // The points separate the layers: 155,155 is in the first box but short of the second, which
    // starts at 160; 170,170 is in both; 290,120 is in the owner alone.
    EXPECT_EQ(WindowFromPoint(POINT{155, 155}), first);
    EXPECT_EQ(WindowFromPoint(POINT{170, 170}), second);
    EXPECT_EQ(WindowFromPoint(POINT{290, 120}), owner);
    // The owner covers a window it does not own.
    EXPECT_EQ(WindowFromPoint(POINT{110, 110}), owner);
    // Puts the unowned window back over the owner, so the next way of raising starts from a
    // covered owner and cannot pass by doing nothing.
    SetForegroundWindow(other);
    EXPECT_EQ(WindowFromPoint(POINT{110, 110}), other);
  }
}

TEST_F(HostWindowTest, WindowTextRoundTripsThroughTheMessages) {
  const HWND hwnd = Keep(ShowWindowAt(100, 100, 120, 80));
  ASSERT_TRUE(SetWindowTextW(hwnd, L"投屏 sender"));
  EXPECT_EQ(GetWindowTextString(hwnd), L"投屏 sender");
  wchar_t small[4];
  // A buffer of four holds three characters and the terminator, and the answer counts only the
  // characters.
  EXPECT_EQ(GetWindowTextW(hwnd, small, 4), 3);
  EXPECT_EQ(std::wstring(small), L"投屏 ");
}

}  // namespace
}  // namespace hosttest

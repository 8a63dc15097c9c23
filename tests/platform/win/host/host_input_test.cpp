// Real pointer and key input (XTest) turned into the platform's messages.

#include <thread>

#include "platform/win/input_state.h"
#include "tests/platform/win/host/host_fixture.h"
#include "tests/support/desktop_services.h"

namespace hosttest {
namespace {

using std::chrono::milliseconds;

// Drives windows from the outside and checks the messages they log. A test opens a recording
// window at a fixed screen place, may put its own handler into Answering(), sends input through
// test_input, pumps until an expected message is logged, and then reads the log. A handler that
// returns nullopt leaves the message to default processing, while a value answers it. Expected
// client coordinates are the screen point minus the window's origin. The log builds up within a
// test, so later steps clear it or wait for a higher count.
class HostInputTest : public HostTest {};

// The low word is read as signed, so a point left of the window comes out negative: 0xFFC4 gives
// -60, which the capture test relies on.
int X(LPARAM l) { return GET_X_LPARAM(l); }
int Y(LPARAM l) { return GET_Y_LPARAM(l); }

TEST_F(HostInputTest, ClickArrivesAsPressAndReleaseInClientCoordinates) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 300, 200));
  ASSERT_TRUE(test_input::Click(230, 190));
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONUP, hwnd));
  EXPECT_EQ(Sequence(hwnd, {WM_LBUTTONDOWN, WM_LBUTTONUP}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  const Recorded down = Logged(WM_LBUTTONDOWN, hwnd).front();
  EXPECT_EQ(X(down.lParam), 30);
  EXPECT_EQ(Y(down.lParam), 40);
  // wParam holds the button state after the event, so MK_LBUTTON is set on the press and already
  // gone on the release.
  EXPECT_TRUE(down.wParam & MK_LBUTTON);
  EXPECT_FALSE(Logged(WM_LBUTTONUP, hwnd).front().wParam & MK_LBUTTON);
  // Right button as well.
  ASSERT_TRUE(test_input::Click(240, 200, 3));
  ASSERT_TRUE(WaitForMessage(WM_RBUTTONUP, hwnd));
  EXPECT_EQ(X(Logged(WM_RBUTTONDOWN, hwnd).front().lParam), 40);
}

// The second quick press becomes WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, while its release
// stays an ordinary WM_LBUTTONUP. Waiting for two releases covers the whole double click.
TEST_F(HostInputTest, SecondQuickPressNearbyIsADoubleClick) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 300, 200));
  ASSERT_TRUE(test_input::DoubleClick(260, 200));
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONUP, hwnd, 2));
  EXPECT_EQ(Sequence(hwnd, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  // A slow second click, or one far away, is a plain press again.
  Log().clear();
  // This press comes right after the double click and at the same spot, yet it must count as a
  // first press, because a double click uses up the press before it.
  ASSERT_TRUE(test_input::Click(260, 200));
  std::this_thread::sleep_for(milliseconds(GetDoubleClickTime() + 200));
  ASSERT_TRUE(test_input::Click(260, 200));
  // Soon enough after the last press, but 70 px right and 60 px down from it, so the distance
  // alone keeps it a plain press.
  ASSERT_TRUE(test_input::Click(330, 260));
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONUP, hwnd, 3));
  EXPECT_EQ(Logged(WM_LBUTTONDOWN, hwnd).size(), 3u);
  EXPECT_TRUE(Logged(WM_LBUTTONDBLCLK, hwnd).empty());
}

// The handler asks for tracking again on each move, since a request ends once it has been
// answered. After the leave no move reaches the window, so nothing arms it again and the count
// must stay at one.
TEST_F(HostInputTest, TrackedWindowGetsHoverThenOneLeave) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 300, 200));
  Answering() = [](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_MOUSEMOVE) {
      TRACKMOUSEEVENT track;
      track.dwFlags = TME_LEAVE | TME_HOVER;
      track.hwndTrack = h;
      track.dwHoverTime = 100;
      TrackMouseEvent(&track);
    }
    return std::nullopt;
  };
  ASSERT_TRUE(test_input::MoveTo(250, 180));
  // The hover is reported where the pointer came to rest: (252, 182) less the origin (200, 150)
  // gives (52, 32).
  ASSERT_TRUE(test_input::MoveTo(252, 182));
  ASSERT_TRUE(WaitForMessage(WM_MOUSEHOVER, hwnd));
  const Recorded hover = Logged(WM_MOUSEHOVER, hwnd).front();
  EXPECT_EQ(X(hover.lParam), 52);
  EXPECT_EQ(Y(hover.lParam), 32);
  EXPECT_TRUE(Logged(WM_MOUSELEAVE, hwnd).empty());
  ASSERT_TRUE(test_input::MoveTo(700, 600));
  ASSERT_TRUE(WaitForMessage(WM_MOUSELEAVE, hwnd));
  PumpFor(milliseconds(200));
  EXPECT_EQ(Logged(WM_MOUSELEAVE, hwnd).size(), 1u);
}

// Each notch is a message of its own, not part of a sum: Wheel(1) gives a single +120 and
// Wheel(-2) gives two of -120, three in all.
TEST_F(HostInputTest, WheelNotchesGoToTheWindowUnderThePointer) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 300, 200));
  ASSERT_TRUE(test_input::MoveTo(300, 250));
  ASSERT_TRUE(test_input::Wheel(1));
  ASSERT_TRUE(test_input::Wheel(-2));
  ASSERT_TRUE(WaitForMessage(WM_MOUSEWHEEL, hwnd, 3));
  const std::vector<Recorded> wheels = Logged(WM_MOUSEWHEEL, hwnd);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), 120);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), -120);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[2].wParam), -120);
  // Screen coordinates, as the platform gives them.
  EXPECT_EQ(X(wheels[0].lParam), 300);
  EXPECT_EQ(Y(wheels[0].lParam), 250);
}

TEST_F(HostInputTest, CaptureKeepsPointerMessagesWhenThePointerLeaves) {
  const HWND hwnd = Keep(ShowWindowAt(300, 300, 200, 150));
  Answering() = [](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_LBUTTONDOWN) SetCapture(h);
    if (message == WM_LBUTTONUP) ReleaseCapture();
    return std::nullopt;
  };
  ASSERT_TRUE(test_input::MoveTo(350, 350));
  ASSERT_TRUE(test_input::Press());
  // The handler sets the capture on the press, so the press must be handled before the pointer
  // leaves the window.
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONDOWN, hwnd));
  EXPECT_EQ(GetCapture(), hwnd);
  ASSERT_TRUE(test_input::MoveTo(250, 320));  // 50 px left of the window
  ASSERT_TRUE(test_input::MoveTo(240, 500));
  ASSERT_TRUE(test_input::Release());
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONUP, hwnd));
  std::vector<Recorded> moves = Logged(WM_MOUSEMOVE, hwnd);
  ASSERT_FALSE(moves.empty());
  // The pointer stopped at (240, 500), which is (-60, 200) from the origin (300, 300). Looking at
  // the last move alone keeps the test independent of how many arrive.
  EXPECT_EQ(X(moves.back().lParam), -60);
  EXPECT_EQ(Y(moves.back().lParam), 200);
  const Recorded up = Logged(WM_LBUTTONUP, hwnd).front();
  EXPECT_EQ(X(up.lParam), -60);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Logged(WM_CAPTURECHANGED, hwnd).size(), 1u);
}

// WM_CHAR carries the character with its case, while WM_KEYDOWN carries the virtual key, which for
// letters is the upper-case code. Typing h therefore gives the key 'H' and the character 'h'.
TEST_F(HostInputTest, KeysAndCharactersGoToTheFocusWindow) {
  const HWND first = Keep(ShowWindowAt(100, 100, 200, 150));
  const HWND second = Keep(ShowWindowAt(400, 100, 200, 150));
  SetFocus(first);
  EXPECT_EQ(GetFocus(), first);
  PumpFor(milliseconds(100));
  ASSERT_TRUE(test_input::Type("hI"));
  ASSERT_TRUE(WaitForMessage(WM_CHAR, first, 2));
  const std::vector<Recorded> chars = Logged(WM_CHAR, first);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(L'h'));
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>(L'I'));
  EXPECT_EQ(Logged(WM_KEYDOWN, first).front().wParam, static_cast<WPARAM>('H'));
  Log().clear();
  SetFocus(second);
  // Read without pumping: SetFocus must have sent both messages by the time it returns. Each names
  // the other window in wParam, the one gaining the focus in WM_KILLFOCUS and the one losing it in
  // WM_SETFOCUS.
  ASSERT_EQ(Logged(WM_KILLFOCUS, first).size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(Logged(WM_KILLFOCUS, first).front().wParam), second);
  EXPECT_EQ(reinterpret_cast<HWND>(Logged(WM_SETFOCUS, second).front().wParam), first);
  PumpFor(milliseconds(100));
  ASSERT_TRUE(test_input::Key("Return"));
  ASSERT_TRUE(WaitForMessage(WM_KEYUP, second));
  EXPECT_EQ(Logged(WM_KEYDOWN, second).front().wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_TRUE(Logged(WM_KEYDOWN, first).empty());
}

TEST_F(HostInputTest, WindowDestroyedInsideItsOwnClickHandler) {
  const HWND hwnd = ShowWindowAt(200, 150, 200, 150);
  Answering() = [](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_LBUTTONDOWN) {
      EXPECT_TRUE(DestroyWindow(h));
      EXPECT_FALSE(IsWindow(h));
      // Answering 0 keeps the press from default processing, which would otherwise work on a dead
      // handle. The release that follows has no window left to go to.
      return 0;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(test_input::Click(250, 200));
  ASSERT_TRUE(WaitForMessage(WM_NCDESTROY, hwnd));
  PumpFor(milliseconds(100));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(Logged(WM_LBUTTONUP, hwnd).empty());
  // The spot is empty now: nothing of ours is hit.
  EXPECT_EQ(WindowFromPoint(POINT{250, 200}), nullptr);
  ASSERT_TRUE(test_input::Click(250, 200));
  PumpFor(milliseconds(100));
}

TEST_F(HostInputTest, DisabledWindowTakesNoInput) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 200, 150));
  EnableWindow(hwnd, FALSE);
  EXPECT_EQ(Logged(WM_ENABLE, hwnd).size(), 1u);
  ASSERT_TRUE(test_input::Click(250, 200));
  // The absence of a message cannot be waited for, so the loop runs for a fixed time. The click
  // after re-enabling then shows that the place itself does take input.
  PumpFor(milliseconds(200));
  EXPECT_TRUE(Logged(WM_LBUTTONDOWN, hwnd).empty());
  EnableWindow(hwnd, TRUE);
  ASSERT_TRUE(test_input::Click(252, 202));
  EXPECT_TRUE(WaitForMessage(WM_LBUTTONDOWN, hwnd));
}

// The answer to WM_NCHITTEST decides what a press becomes. The three clicks are at client points
// (50, 10) in the 20 px caption, (195, 147) in the 10 px corner at the lower right, and (100, 100)
// in the client area.
TEST_F(HostInputTest, NonClientZonesGetNonClientMessagesAndStartSizeMove) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 200, 150));
  Answering() = [](HWND h, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NCHITTEST) return std::nullopt;
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_NCHITTEST gives screen coordinates, while the zones below are measured from the client
    // origin.
    ScreenToClient(h, &p);
    if (p.y < 20) return HTCAPTION;
    if (p.x >= 190 && p.y >= 140) return HTBOTTOMRIGHT;
    return HTCLIENT;
  };
  ASSERT_TRUE(test_input::Click(250, 160));
  ASSERT_TRUE(WaitForMessage(WM_NCLBUTTONDOWN, hwnd));
  EXPECT_EQ(Logged(WM_NCLBUTTONDOWN, hwnd).front().wParam, static_cast<WPARAM>(HTCAPTION));
  // A click on the caption starts a size-move and its release ends it, so both messages are due
  // even though nothing moved.
  EXPECT_EQ(Sequence(hwnd, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
            (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  EXPECT_TRUE(Logged(WM_LBUTTONDOWN, hwnd).empty());
  ASSERT_TRUE(test_input::Click(395, 297));
  ASSERT_TRUE(WaitForMessage(WM_NCLBUTTONDOWN, hwnd, 2));
  EXPECT_EQ(Logged(WM_NCLBUTTONDOWN, hwnd).back().wParam, static_cast<WPARAM>(HTBOTTOMRIGHT));
  ASSERT_TRUE(test_input::Click(300, 250));
  EXPECT_TRUE(WaitForMessage(WM_LBUTTONDOWN, hwnd));
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

TEST_F(HostInputTest, ChildWindowTakesItsOwnInputAndHandsTheWheelUp) {
  const HWND parent = Keep(ShowWindowAt(200, 150, 300, 200));
  const HWND child = CreateWindowExW(0, RecordingClass(), L"child", WS_CHILD | WS_VISIBLE, 50, 40,
                                     100, 80, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  EXPECT_TRUE(IsChild(parent, child));
  PumpFor(std::chrono::milliseconds(150));
  EXPECT_EQ(WindowFromPoint(POINT{260, 200}), child);
  EXPECT_EQ(WindowFromPoint(POINT{220, 170}), parent);
  ASSERT_TRUE(test_input::Click(260, 200));
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONDOWN, child));
  EXPECT_EQ(GET_X_LPARAM(Logged(WM_LBUTTONDOWN, child).front().lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(Logged(WM_LBUTTONDOWN, child).front().lParam), 10);
  EXPECT_TRUE(Logged(WM_LBUTTONDOWN, parent).empty());
  // Default processing of the child hands the wheel to its parent.
  ASSERT_TRUE(test_input::Wheel(1));
  ASSERT_TRUE(WaitForMessage(WM_MOUSEWHEEL, parent));
  EXPECT_EQ(Logged(WM_MOUSEWHEEL, child).size(), 1u);
  // Destroying the parent takes the child with it, after the parent's WM_DESTROY.
  Log().clear();
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(child));
  std::vector<HWND> order;
  // DestroyWindow must have sent all four messages before it returned. WM_DESTROY goes down from
  // parent to child, and WM_NCDESTROY comes back up from child to parent.
  for (const Recorded& r : Log()) {
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.push_back(r.hwnd);
  }
  EXPECT_EQ(order, (std::vector<HWND>{parent, child, child, parent}));
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// Activation comes before the press itself: the window is asked, activated, given the focus and
// then sent WM_LBUTTONDOWN, so a press handler can count on having the focus.
TEST_F(HostInputTest, PressActivatesAndFocusesUnlessTheWindowRefusesActivation) {
  const HWND first = Keep(ShowWindowAt(100, 100, 200, 150));
  const HWND second = Keep(ShowWindowAt(400, 100, 200, 150));
  const HWND passive = Keep(ShowWindowAt(700, 100, 200, 150, WS_POPUP, WS_EX_NOACTIVATE));
  SetActiveWindow(first);
  ASSERT_EQ(GetActiveWindow(), first);
  Log().clear();
  ASSERT_TRUE(test_input::Click(450, 150));
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONUP, second));
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), second);
  EXPECT_EQ(Sequence(second, {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN}));
  ASSERT_FALSE(Logged(WM_ACTIVATE, first).empty());
  EXPECT_EQ(LOWORD(Logged(WM_ACTIVATE, first).back().wParam), WA_INACTIVE);
  // A window that never activates still takes the click, and the focus stays where it was.
  ASSERT_TRUE(test_input::Click(750, 150));
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONUP, passive));
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), second);
  EXPECT_TRUE(Logged(WM_SETFOCUS, passive).empty());
}

// WM_SETCURSOR carries the window in wParam, the hit-test code in the low word of lParam and the
// mouse message in the high word. The handler's TRUE stops default processing from putting another
// cursor in place of the hand.
TEST_F(HostInputTest, MotionAsksForTheCursorAndTheWindowMaySetIt) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 300, 200));
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  Answering() = [hand](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
      SetCursor(hand);
      return TRUE;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(test_input::MoveTo(300, 250));
  ASSERT_TRUE(WaitForMessage(WM_SETCURSOR, hwnd));
  EXPECT_EQ(reinterpret_cast<HWND>(Logged(WM_SETCURSOR, hwnd).front().wParam), hwnd);
  EXPECT_EQ(HIWORD(Logged(WM_SETCURSOR, hwnd).front().lParam), WM_MOUSEMOVE);
  EXPECT_EQ(GetCursor(), hand);
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 250);
}

// Starting over the window makes (310, 260) the last point a message reported, so a position taken
// from messages alone would be stale for both targets.
TEST_F(HostInputTest, CursorPositionFollowsThePointerOutsideOurWindows) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 300, 200));
  ASSERT_TRUE(test_input::MoveTo(310, 260));
  ASSERT_TRUE(WaitForMessage(WM_MOUSEMOVE, hwnd));
  // Over the bare desktop no window of ours sees the pointer, yet the position must be current.
  for (const POINT target : {POINT{1500, 900}, POINT{5, 7}}) {
    ASSERT_TRUE(test_input::MoveTo(target.x, target.y));
    PumpFor(std::chrono::milliseconds(100));
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, target.x);
    EXPECT_EQ(p.y, target.y);
  }
}

TEST_F(HostInputTest, ClientMessagesFromOtherClientsNeverBecomeWindowMessages) {
  const HWND hwnd = Keep(ShowWindowAt(200, 150, 300, 200));
  SetWindowTextW(hwnd, L"outside-input");
  PumpFor(std::chrono::milliseconds(100));
  Log().clear();
  // Numbers of the library's private messages, and pointers, as another client might send them.
  for (long number : {0x0A06L, 0x1301L, 0x04D2L, 0x0591L}) {
    // The title set above is how the sender finds the window. The numbers all lie above WM_USER,
    // 0x0400, the smallest being 0x04D2, so one that got through as a window message would fail
    // the check below.
    ASSERT_TRUE(SendClientMessageToWindow("outside-input", "WM_PROTOCOLS", number, 0x1000, 1));
    ASSERT_TRUE(SendClientMessageToWindow("outside-input", "_CX_PRIVATE", number, 0x1000, 1));
  }
  PumpFor(std::chrono::milliseconds(300));
  for (const Recorded& r : Log()) {
    EXPECT_LT(r.message, WM_USER) << "message " << r.message;
  }
}

}  // namespace
}  // namespace hosttest

namespace {

// What the host can tell from the device behind a pointer event: pen and touch (emulated
// pointer events of a touch screen) carry the signature mouse messages from them have.
TEST(PointerSourceTest, PenAndTouchCarryTheSignatureAMouseDoesNot) {
  struct Case {
    GdkInputSource source;
    LPARAM extra;
  };
  // Touch differs from pen and eraser in the bit 0x80, so a handler can tell a finger from a pen.
  const Case cases[] = {{GDK_SOURCE_MOUSE, 0},           {GDK_SOURCE_TOUCHPAD, 0},
                        {GDK_SOURCE_KEYBOARD, 0},        {GDK_SOURCE_PEN, 0xFF515700},
                        {GDK_SOURCE_ERASER, 0xFF515700}, {GDK_SOURCE_TOUCHSCREEN, 0xFF515780}};
  for (const Case& c : cases) {
    EXPECT_EQ(ExtraInfoOfSource(c.source), c.extra) << static_cast<int>(c.source);
  }
}

}  // namespace

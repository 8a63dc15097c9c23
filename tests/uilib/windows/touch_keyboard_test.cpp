/*
 * Checks when a request to hide the touch keyboard really closes it: at once, after a delay, or
 * when a window is torn down. The fixture swaps the real close for a counter with time stamps, and
 * the tests pump messages so that the delay can run out. The last test installs no closer and
 * watches which foreign windows are asked to close.
 */
#include "uilib/windows/touch_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/win/win.h"
#include "tests/support/foreign_window.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/timer_registry.h"
#include "uilib/windows/core_ui.h"

using namespace std::chrono_literals;

namespace {

class TouchKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiThread(GetCurrentThreadId());
    SetTouchKeyboardCloser([this] {
      ++closes;
      close_ticks.push_back(GetTickCount());
    });
  }
  void TearDown() override {
    // Closing at once settles any delayed close while the closer, which captures this fixture, is
    // still installed.
    HideTouchKeyboard(true);
    SetTouchKeyboardCloser(nullptr);
  }

  int closes = 0;
  std::vector<DWORD> close_ticks;
};

TEST_F(TouchKeyboardTest, ClosesAtOnceWhenAsked) {
  HideTouchKeyboard(true);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(IsTouchKeyboardClosePending());
}

TEST_F(TouchKeyboardTest, ASecondDelayedCloseRestartsTheDelayAndClosesOnce) {
  HideTouchKeyboard(false);
  PumpFor(150ms);
  const DWORD second = GetTickCount();
  HideTouchKeyboard(false);
  ASSERT_TRUE(PumpUntil([&] { return closes > 0; }));
  PumpFor(300ms);
  EXPECT_EQ(closes, 1);
  // The delay is measured from the second request; had the first timer kept running, the close
  // would come about 150 ms too early.
  EXPECT_GE(close_ticks[0] - second, 190u);
}

TEST_F(TouchKeyboardTest, WindowTeardownClosesAPendingDelayedCloseAtOnce) {
  CxCoreUi window;
  ASSERT_NE(window.Create(nullptr, RECT{0, 0, 50, 50}, L"edit host", WS_POPUP | WS_VISIBLE, 0),
            nullptr);
  HideTouchKeyboard(false);
  PumpFor(50ms);
  DestroyWindow(window.m_hWnd);
  // Checked before any pumping, so the close must have come from DestroyWindow itself and not from
  // the timer.
  EXPECT_EQ(closes, 1);
  PumpFor(400ms);
  EXPECT_EQ(closes, 1);
}

TEST_F(TouchKeyboardTest, TeardownWithoutAPendingCloseLeavesTheKeyboard) {
  CxCoreUi window;
  ASSERT_NE(window.Create(nullptr, RECT{0, 0, 50, 50}, L"plain", WS_POPUP, 0), nullptr);
  DestroyWindow(window.m_hWnd);
  EXPECT_EQ(closes, 0);
}

TEST(DesktopTouchKeyboardTest, CloseNowAsksOnlyTheUntitledKeyboardWindowToClose) {
  RegisterUiThread(GetCurrentThreadId());
  ForeignClient client;
  ASSERT_TRUE(client.ok());
  client.Make("OtherWindow", "");             // another class
  client.Make("IPTIP_Main_Window", "Notes");  // a titled window of that class
  const unsigned long keyboard = client.Make("IPTIP_Main_Window", "");
  HideTouchKeyboard(true);
  ASSERT_TRUE(PumpUntil([&] { return !client.Asked().empty(); }));
  // Goes on pumping after the first request so that a wrong one to another window would also be
  // seen.
  PumpFor(100ms);
  EXPECT_EQ(client.Asked(), std::vector<unsigned long>{keyboard});
}

}  // namespace

/*
 * Checks when the touch keyboard is shown and closed, without a real keyboard. The fixture
 * installs callbacks that answer the visibility query and append "close;" or "show;" to one
 * string, so a test sees both the actions and their order. A test that installs no presence runs
 * as on a desktop without a touch keyboard.
 */
#include "uilib/richedit/touch_keyboard_show.h"

#include "platform/win/win.h"
#include "uilib/base/timer_registry.h"
#include "uilib/windows/touch_keyboard.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

class TouchKeyboardShowTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterUiThread(GetCurrentThreadId());
    SetTouchKeyboardCloser([this] { events += "close;"; });
  }
  void TearDown() override {
    // Runs while the closer is still installed, and leaves no delayed close to the next test. The
    // callbacks capture this fixture, so they are cleared before it goes away.
    HideTouchKeyboard(true);
    SetTouchKeyboardCloser(nullptr);
    SetTouchKeyboardPresence(nullptr, nullptr);
  }
  void Present(bool shown) {
    SetTouchKeyboardPresence([shown] { return shown; }, [this] { events += "show;"; });
  }

  std::string events;
};

TEST_F(TouchKeyboardShowTest, QueryIsExportedUnderItsPlainName) {
  using QueryFn = int (*)();
  // dlsym finds the function only if it is exported from the running program under this exact,
  // unmangled name.
  auto query = reinterpret_cast<QueryFn>(dlsym(RTLD_DEFAULT, "IsVirtualKeyboardVisible"));
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query(), 0);
  Present(true);
  EXPECT_EQ(query(), 1);
}

TEST_F(TouchKeyboardShowTest, DesktopWithoutKeyboardReportsNotShownAndClosesNothing) {
  EXPECT_EQ(IsVirtualKeyboardVisible(), 0);
  ShowTouchKeyboard();
  EXPECT_EQ(events, "");
}

TEST_F(TouchKeyboardShowTest, HiddenKeyboardIsClosedThenShown) {
  Present(false);
  ShowTouchKeyboard();
  EXPECT_EQ(events, "close;show;");
}

TEST_F(TouchKeyboardShowTest, ShownKeyboardIsLeftAlone) {
  Present(true);
  EXPECT_EQ(IsVirtualKeyboardVisible(), 1);
  ShowTouchKeyboard();
  EXPECT_EQ(events, "");
}

TEST_F(TouchKeyboardShowTest, ShowingCancelsAPendingDelayedClose) {
  Present(true);
  HideTouchKeyboard(false);
  // Without a close really pending, the check after ShowTouchKeyboard would pass for nothing.
  ASSERT_TRUE(IsTouchKeyboardClosePending());
  ShowTouchKeyboard();
  EXPECT_FALSE(IsTouchKeyboardClosePending());
  EXPECT_EQ(events, "");
}

}  // namespace

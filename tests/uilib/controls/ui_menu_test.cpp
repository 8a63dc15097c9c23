/*
 * Checks how a menu level and the menu's subclassing helper pass events on to the window they
 * report to. A level reports mouse leave and item activation to its parent, and the parent's
 * answer to a leave decides whether the level handles the message further. MenuOwner plays the
 * parent with an answer set by the test, and Level records the outcome. The last test uses neither
 * of them and watches a subclassed window instead.
 */
#include "uilib/controls/ui_menu.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/win/win.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/windows/window_fixture.h"
#include "uilib/base/dpi.h"
#include "uilib/base/posted_items.h"
#include "uilib/windows/item_message.h"
#include "uilib/windows/wnd_messages.h"

using namespace std::chrono_literals;

namespace {

// The menu that owns a level window: answers the level's reports with a chosen value.
class MenuOwner : public Probe<CxCoreUi> {
 public:
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    // Returning true ends the handling with the chosen answer, which a sender gets back from
    // SendMessage. The base class is not reached for these messages, so they are logged here.
    if (msg == WM_CXHOST_MOUSELEAVE || msg == WM_CXHOST_ITEMCLICK) {
      log.push_back(msg);
      if (msg == WM_CXHOST_ITEMCLICK) taken = ItemOfMessage(hwnd, wParam);
      result = answer;
      return true;
    }
    return Probe<CxCoreUi>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  }
  LRESULT answer = 0;
  CxAncestor* taken = nullptr;
};

// A level window whose later map entries record that they ran.
class Level : public CxUiMenu {
 public:
  Level() : CxUiMenu(false) {}
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    // The base class runs first, because its return value is what gets recorded: true means that
    // the leave stopped there.
    const bool handled = CxUiMenu::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
    if (msg == WM_MOUSELEAVE) leave_handled.push_back(handled);
    return handled;
  }
  std::vector<bool> leave_handled;
};

class UiMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenDpiForTesting(96);
    ASSERT_NE(owner.Create(nullptr, RECT{100, 100, 300, 300}, L"menu", WS_POPUP | WS_VISIBLE, 0),
              nullptr);
    // Names the window that receives the level's reports; its answer is what the tests vary.
    level.SetParent(owner.m_hWnd, false);
    ASSERT_NE(level.Create(owner.m_hWnd, RECT{320, 100, 420, 200}, L"level", WS_POPUP | WS_VISIBLE,
                           WS_EX_TOOLWINDOW),
              nullptr);
  }
  void TearDown() override {
    DestroyWindow(level.m_hWnd);
    DestroyWindow(owner.m_hWnd);
    PumpFor(50ms);
  }

  MenuOwner owner;
  Level level;
};

TEST_F(UiMenuTest, MouseLeaveStopsOnlyWhenTheParentTookIt) {
  // A nonzero answer means the parent took the leave, so the level reports it as handled; with 0
  // it stays unhandled and goes on.
  owner.answer = 1;
  SendMessageW(level.m_hWnd, WM_MOUSELEAVE, 0, 0);
  owner.answer = 0;
  SendMessageW(level.m_hWnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(level.leave_handled, (std::vector<bool>{true, false}));
  // Not taken: the host's own handler posts its leave report as well.
  EXPECT_TRUE(PumpUntil(
      [&] { return std::count(owner.log.begin(), owner.log.end(), WM_CXHOST_MOUSELEAVE) >= 3; }));
}

TEST_F(UiMenuTest, ActivatedItemReachesTheParentAsAnItemClickItCanTake) {
  RecordingControl item;
  owner.answer = 1;
  // A double click in the list arrives at the parent as WM_CXHOST_ITEMCLICK. The level takes the
  // item and posts it anew, so no pin may be left at the end.
  ASSERT_TRUE(PostItemMessage(level.m_hWnd, WM_CXLIST_DBLCLK, &item, 0));
  ASSERT_TRUE(PumpUntil([&] { return owner.taken != nullptr; }));
  EXPECT_EQ(owner.taken, &item);
  EXPECT_FALSE(IsPostedItemPinned(&item));
}

TEST_F(UiMenuTest, SubWindowReportsFocusLossToItsTarget) {
  Probe<CxCoreUi> watched;
  ASSERT_NE(watched.Create(nullptr, RECT{0, 0, 50, 50}, L"edit", WS_POPUP, 0), nullptr);
  Probe<CxCoreUi> target;  // hidden, so it never has a focus of its own to lose
  ASSERT_NE(target.Create(nullptr, RECT{0, 0, 10, 10}, L"target", WS_POPUP, 0), nullptr);
  CxMenuSubWindow sub;
  sub.SetTarget(target.m_hWnd);
  ASSERT_TRUE(sub.SubclassWindow(watched.m_hWnd));
  // Creating the windows logged messages as well; clearing both logs makes the counts below exact.
  watched.log.clear();
  target.log.clear();
  SendMessageW(watched.m_hWnd, WM_KILLFOCUS, 0, 0);
  SendMessageW(watched.m_hWnd, WM_SETFOCUS, 0, 0);
  PumpFor(50ms);
  EXPECT_EQ(target.Count(WM_KILLFOCUS), 1);
  EXPECT_EQ(watched.Count(WM_KILLFOCUS), 0);  // not passed on
  EXPECT_EQ(watched.Count(WM_SETFOCUS), 1);   // everything else is
  // Gives the window its own procedure back before it is destroyed and before sub goes out of
  // scope.
  sub.UnsubclassWindow();
  DestroyWindow(watched.m_hWnd);
  DestroyWindow(target.m_hWnd);
}

}  // namespace

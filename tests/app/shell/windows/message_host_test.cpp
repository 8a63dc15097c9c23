// The main window's failure boxes and notices under Xvfb, clicked through XTest.
#include "app/shell/message_host.h"

#include <gtest/gtest.h>

#include "tests/app/shell/windows/shell_window_fixture.h"
#include "tests/support/screenshot.h"
#include "uilib/windows/ancestor.h"

namespace {

using namespace std::chrono_literals;

// The action button's centre: 80 x 30, centred, 41 above the bottom of a 264 x 130 box.
POINT ActionButton(HWND box) {
  // Adds the button's centre to the box's screen position, because the click is given in screen
  // coordinates: 264 / 2 = 132 across, and 130 - 41 = 89 down to the button's top plus half its
  // height of 30.
  RECT rect{};
  GetWindowRect(box, &rect);
  return POINT{rect.left + 132, rect.top + 89 + 15};
}

// Goes from the window handle to its dialog object, then searches that for the control named
// "action". The result is null when the handle has no dialog or the dialog has no such control.
CxAncestor* Action(HWND box) {
  auto* host = static_cast<CxDlgHost*>(CxDialogImpl::FromHandle(box));
  return host != nullptr ? host->FindByName(L"action", true) : nullptr;
}

class MessageHostTest : public ShellWindowTest {
 protected:
  // As a fixture member this outlives TearDown, so the owner window is destroyed before the host
  // is.
  MessageHost messages_;
};

TEST_F(MessageHostTest, FailureBoxWithoutButtonTextShowsConfirmAndEndsOnIt) {
  std::wstring buttonText;
  RECT rect{};
  // The script has to be running before ShowMessage, since the modal call returns only once the
  // box has ended and the timer steps are what click it.
  TimerScript script(
      {[&] { return messages_.GetHwnd() != nullptr && IsWindowVisible(messages_.GetHwnd()); },
       WaitStep(400),
       [&] {
         HWND box = messages_.GetHwnd();
         // The size and label are copied out here because the window is gone by the time the
         // expectations run.
         GetWindowRect(box, &rect);
         if (CxAncestor* action = Action(box)) buttonText = action->GetText();
         SaveWindowArtifact(box, "shell-windows/failure-box");
         const POINT at = ActionButton(box);
         return test_input::Click(at.x, at.y);
       }},
      [this] { messages_.Destroy(); });
  // A button is passed but its text is empty, which is a different case from passing nullptr.
  const MsgBoxButton blank;
  EXPECT_EQ(
      messages_.ShowMessage(owner_.m_hWnd, L"提醒", L"投屏中断，请检查网络设置", true, &blank),
      IDOK);
  EXPECT_FALSE(script.timed_out());
  EXPECT_EQ(buttonText, L"确 定");
  EXPECT_EQ(messages_.GetHwnd(), nullptr);
  EXPECT_EQ(rect.right - rect.left, 264);
  EXPECT_EQ(rect.bottom - rect.top, 130);
  // The owner spans x 400 to 1000, so its centre is 700; a centred box runs from 568 to 832.
  EXPECT_NEAR((rect.left + rect.right) / 2, 700, 2);
}

TEST_F(MessageHostTest, NoticeButtonClosesItAndRunsItsHandlerEvenWhenTheHandlerDestroysIt) {
  int runs = 0;
  MsgBoxButton cancel{L"取 消", [&] {
                        ++runs;
                        // Destroys the box while its own click is still being handled.
                        messages_.Destroy();  // as a stop of the share does
                      }};
  ASSERT_NE(
      messages_.ShowMessage(owner_.m_hWnd, L"提醒", L"网络状况不佳，投屏重连中...", false, &cancel),
      0);
  HWND box = messages_.GetHwnd();
  ASSERT_NE(box, nullptr);
  PumpFor(400ms);
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_EQ(Action(box)->GetText(), L"取 消");
  SaveWindowArtifact(box, "shell-windows/reconnect-notice");
  const POINT at = ActionButton(box);
  ASSERT_TRUE(test_input::Click(at.x, at.y));
  ASSERT_TRUE(PumpUntil([&] { return runs > 0 && !IsWindow(box); }));
  // Keeps pumping after the box has gone so that a late second call of the handler would show up
  // in the count.
  PumpFor(200ms);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(messages_.GetHwnd(), nullptr);
}

TEST_F(MessageHostTest, CloseIconRunsTheWindowsHandlerAndClosesTheNotice) {
  int hidden = 0;
  messages_.SetCloseIconHandler([&] { ++hidden; });
  ASSERT_NE(messages_.ShowMessage(owner_.m_hWnd, L"提醒", L"notice", false, nullptr), 0);
  HWND box = messages_.GetHwnd();
  PumpFor(400ms);
  RECT rect{};
  // The icon's centre is worked out from the right edge: 13 in and 12 down.
  GetWindowRect(box, &rect);
  // The 8 x 8 icon stands 17 from the right edge, 8 from the top.
  ASSERT_TRUE(test_input::Click(rect.right - 17 + 4, rect.top + 8 + 4));
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(box); }));
  EXPECT_EQ(hidden, 1);
}

TEST_F(MessageHostTest, ANewMessageReplacesTheOneShown) {
  ASSERT_NE(messages_.ShowMessage(owner_.m_hWnd, L"提醒", L"first", false, nullptr), 0);
  // Kept because GetHwnd answers for the second box after the next call.
  HWND first = messages_.GetHwnd();
  ASSERT_NE(messages_.ShowMessage(owner_.m_hWnd, L"提醒", L"second", false, nullptr), 0);
  HWND second = messages_.GetHwnd();
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(second));
  messages_.Destroy();
  EXPECT_FALSE(IsWindow(second));
}

// A modal box whose window is destroyed by a later message ends its wait and leaves the new
// box standing.
TEST_F(MessageHostTest, ModalBoxReplacedFromInsideItsWait) {
  // Set by the script inside the modal wait and read after ShowMessage returns, to show that the
  // ending wait did not clear or destroy the newer box.
  HWND replacement = nullptr;
  TimerScript script(
      {[&] { return messages_.GetHwnd() != nullptr && IsWindowVisible(messages_.GetHwnd()); },
       [&] {
         messages_.ShowMessage(owner_.m_hWnd, L"提醒", L"后来的消息", false, nullptr);
         replacement = messages_.GetHwnd();
         return true;
       }},
      [this] { messages_.Destroy(); });
  messages_.ShowMessage(owner_.m_hWnd, L"提醒", L"无法投屏,请重试", true, nullptr);
  EXPECT_FALSE(script.timed_out());
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(messages_.GetHwnd(), replacement);
  EXPECT_TRUE(IsWindow(replacement));
}

}  // namespace

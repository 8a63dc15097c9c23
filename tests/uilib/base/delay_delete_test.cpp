/*
 * Follows controls and windows from the delayed delete call to their real deletion, which happens
 * in a timer pass on the UI thread. The call itself only detaches or closes the object; the test
 * must then pump messages until the onDelete callback reports. The objects are made with new and
 * not deleted here, because the call takes them over.
 */
#include "uilib/base/delay_delete.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/uilib/base/test_controls.h"
#include "tests/uilib/base/ui_loop.h"
#include "uilib/base/process_state.h"

namespace {

using uitest::TestControl;
using uitest::TestWindow;

LRESULT QuietProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class DelayDeleteTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::BecomeUiThread(); }
};

TEST_F(DelayDeleteTest, ControlIsDetachedAtOnceAndDeletedLaterOnTheUiThread) {
  HWND window = CreateMessageWindow(QuietProc, nullptr);
  bool deleted = false;
  DWORD deletedOn = 0;
  auto* control = new TestControl(window);
  control->onDelete = [&](TestControl* c) {
    deleted = true;
    deletedOn = GetCurrentThreadId();
    EXPECT_EQ(c->ownerResets, 0);  // its window still exists
  };
  DelayDeleteControl(control);
  EXPECT_EQ(control->detachCalls, 1);
  EXPECT_EQ(control->destroyCalls, 1);
  // No message has been pumped since the call, so the pass cannot have run yet.
  EXPECT_FALSE(deleted);
  ASSERT_TRUE(uitest::PumpUntil([&] { return deleted; }));
  EXPECT_EQ(deletedOn, GetCurrentThreadId());
  EXPECT_FALSE(g_timerRegistry.Has("DelayDelete"));
  // The window has to outlive the control here, or the control would be reset as in the next test.
  DestroyWindow(window);
}

TEST_F(DelayDeleteTest, ControlWhoseWindowIsGoneLosesItsWindowBeforeDeletion) {
  HWND window = CreateMessageWindow(QuietProc, nullptr);
  // -1 means not deleted yet, so the wait below can tell that apart from a deletion with 0 resets.
  int resetsSeen = -1;
  auto* control = new TestControl(window);
  control->onDelete = [&](TestControl* c) { resetsSeen = c->ownerResets; };
  DelayDeleteControl(control);
  // The window goes after the control is queued but before any message is pumped, so the pass
  // finds it already gone.
  DestroyWindow(window);
  ASSERT_TRUE(uitest::PumpUntil([&] { return resetsSeen >= 0; }));
  EXPECT_EQ(resetsSeen, 1);
}

TEST_F(DelayDeleteTest, WindowIsClosedAtOnceAndDeletedAfterItsControls) {
  std::vector<const char*> order;
  auto* window = new TestWindow;
  auto* control = new TestControl;
  window->onDelete = [&](TestWindow*) { order.push_back("window"); };
  control->onDelete = [&](TestControl*) { order.push_back("control"); };
  // The window is queued first yet expected last: the pass deletes controls before windows,
  // whatever the order of the calls.
  DelayDeleteWindow(window);
  DelayDeleteControl(control);
  EXPECT_EQ(window->closeCalls, 1);
  ASSERT_TRUE(uitest::PumpUntil([&] { return order.size() == 2; }));
  EXPECT_STREQ(order[0], "control");
  EXPECT_STREQ(order[1], "window");
}

TEST_F(DelayDeleteTest, DeletionsQueuedDuringAPassRunInTheNextPass) {
  bool controlDeleted = false;
  auto* window = new TestWindow;
  // This runs inside the deletion pass, so the control joins the queue while the queue is being
  // worked off. It must neither be lost nor left without a timer.
  window->onDelete = [&](TestWindow*) {
    auto* control = new TestControl;
    control->onDelete = [&](TestControl*) { controlDeleted = true; };
    DelayDeleteControl(control);
  };
  DelayDeleteWindow(window);
  ASSERT_TRUE(uitest::PumpUntil([&] { return controlDeleted; }));
  EXPECT_FALSE(g_timerRegistry.Has("DelayDelete"));
}

TEST_F(DelayDeleteTest, NullIsIgnored) {
  DelayDeleteControl(nullptr);
  DelayDeleteWindow(nullptr);
  EXPECT_TRUE(g_delayedControls.empty());
  EXPECT_TRUE(g_delayedWindows.empty());
}

}  // namespace

/*
 * Runs control timers on a real message loop and checks the ticks that TestControl records. The
 * test thread first becomes the UI thread, since a timer is refused elsewhere; ticks arrive only
 * while the test pumps messages. The controls share one timer id, and each keeps its own interval.
 */
#include "uilib/base/control_timer.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/uilib/base/test_controls.h"
#include "tests/uilib/base/ui_loop.h"
#include "uilib/base/process_state.h"

namespace {

using uitest::TestControl;

class ControlTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::BecomeUiThread(); }
  // The timer table is keyed by the addresses of these members, so they must leave it before the
  // fixture is destroyed, even when a test stops early.
  void TearDown() override {
    RemoveControlTimer(&slow_);
    RemoveControlTimer(&fast_);
  }

  TestControl slow_;
  TestControl fast_;
};

TEST_F(ControlTimerTest, EachControlGetsWmTimerAtItsOwnInterval) {
  UINT_PTR id = AddControlTimer(&slow_, 0, 200);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(AddControlTimer(&fast_, 0, 10), id);
  ASSERT_TRUE(uitest::PumpUntil([&] { return slow_.timerTicks.size() >= 3; }, 5000));
  // The first call comes at the first pass; later ones after more than the interval.
  EXPECT_GT(slow_.timerTicks[2] - slow_.timerTicks[1], 200u);
  EXPECT_GT(fast_.timerTicks.size(), slow_.timerTicks.size());
  EXPECT_EQ(slow_.timerIds.front(), id);
  EXPECT_EQ(slow_.timerIntervals.front(), 200);
  EXPECT_EQ(fast_.timerIntervals.front(), 10);
}

TEST_F(ControlTimerTest, AddingAgainKeepsTheFirstIntervalAndAnswersTheFallback) {
  ASSERT_NE(AddControlTimer(&slow_, 0, 200), 0u);
  // The control is already registered, so the caller gets back its own 77 and the interval of 10
  // is dropped.
  EXPECT_EQ(AddControlTimer(&slow_, 77, 10), 77u);
  EXPECT_EQ(g_controlTimers.at(&slow_)->interval, 200u);
}

TEST_F(ControlTimerTest, ControlMayRemoveItselfFromItsTimerHandler) {
  AddControlTimer(&fast_, 0, 10);
  AddControlTimer(&slow_, 0, 10);
  fast_.onTimer = [&] {
    RemoveControlTimer(&fast_);
    RemoveControlTimer(&slow_);
  };
  ASSERT_TRUE(uitest::PumpUntil([&] { return !fast_.timerTicks.empty(); }));
  // Six intervals of 10 ms pass here, so a count that is still 1 shows that the removal held.
  uitest::PumpFor(60);
  EXPECT_EQ(fast_.timerTicks.size(), 1u);
  EXPECT_FALSE(g_timerRegistry.Has("TIMER_CTRL_SET"));
}

TEST_F(ControlTimerTest, NothingStartsOnAThreadThatIsNotAUiThread) {
  // Starts at 1 so that the 0 checked below can only come from the call.
  UINT_PTR id = 1;
  std::thread other([&] { id = AddControlTimer(&slow_, 0, 10); });
  other.join();
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(g_controlTimers.count(&slow_), 0u);
}

}  // namespace

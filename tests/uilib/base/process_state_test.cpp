#include "uilib/base/process_state.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "uilib/base/bus_registry.h"

namespace {

bool StartStateHolds() {
  bool noTimer = true;
  for (const char* name : {"GLOBAL_TIMER", "TIMER_CTRL_SET", "DelayDelete"}) {
    noTimer = noTimer && !g_timerRegistry.Has(name);
  }
  return noTimer && g_controlTimers.empty() && g_globalTasks.empty() && g_delayedControls.empty() &&
         g_delayedWindows.empty() && g_timerThread.GetThreadId() != 0 &&
         &BusRegistry() == g_busRegistry && BusRegistry().Pending().empty() &&
         BusRegistry().HomeThread() == 0;
}

// Checked in a freshly started copy of the test program, whatever ran before in this one.
TEST(ProcessStateTest, StartsEmptyWithASuspendedTimerThreadAndNoTimer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(StartStateHolds() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(ThreadTimerTest, StopsItselfAfterAPassOverAnEmptyMap) {
  CxThrTimer timer;
  timer.Start();
  timer.Join();  // returns only because the body requested its own stop
  EXPECT_TRUE(timer.IsStopRequested());
  timer.KillTask(1, 0);  // absent: changes nothing
}

}  // namespace

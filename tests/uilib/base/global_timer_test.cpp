/*
 * Runs the process-wide timer on the test thread's own message loop and checks when tasks fire,
 * how a kill takes effect and what becomes of their records. SetUp makes the thread a UI thread,
 * tests register heap-allocated tasks under a key and owner, and callbacks then run only while the
 * thread gets and dispatches messages. g_globalTasks and g_timerRegistry are shared by the whole
 * process, so TearDown leaves no task behind for the next test. The NamedTimerTest cases at the
 * end use named timers directly, without the fixture.
 */
#include "uilib/base/global_timer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/uilib/base/ui_loop.h"
#include "uilib/base/process_state.h"

namespace {

constexpr int kOwner = 0;

class GlobalTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::BecomeUiThread(); }
  void TearDown() override {
    // Stopping a task does not remove it: a later pass of the timer does, which is why the loop is
    // pumped until the map is empty. The test body has already returned, so the locals its
    // callbacks captured are gone; every task must be stopped before the first message is
    // dispatched here.
    for (auto& entry : g_globalTasks) entry.second->SetStopped(true);
    uitest::PumpUntil([] { return g_globalTasks.empty(); });
  }

  static StTimerTask* NewTask(DWORD interval, StTimerTask::Callback callback) {
    return new StTimerTask(std::move(callback), interval, W_L_PARAM());
  }
};

TEST_F(GlobalTimerTest, FiresEachTimeMoreThanItsIntervalHasPassed) {
  std::vector<DWORD> fired;
  // Read before the registration, so the measured wait can only come out longer than the real one,
  // never shorter.
  DWORD created = GetTickCount();
  ASSERT_TRUE(SetGlobalTimer(
      101, NewTask(100, [&](W_L_PARAM&) { fired.push_back(GetTickCount()); }), kOwner));
  ASSERT_TRUE(uitest::PumpUntil([&] { return fired.size() >= 4; }, 5000));
  // Strictly greater: a task whose interval is 100 is not yet due when exactly 100 ms have passed.
  // The unsigned difference stays right even if the tick count wraps between the two readings.
  EXPECT_GT(fired[0] - created, 100u);
  for (size_t i = 1; i < fired.size(); ++i) {
    EXPECT_GT(fired[i] - fired[i - 1], 100u);
    EXPECT_LT(fired[i] - fired[i - 1], 1500u);  // generous: a loaded machine
  }
}

TEST_F(GlobalTimerTest, KilledTaskIsNotCalledAgainAndIsRemovedWithTheTimer) {
  int calls = 0;
  SetGlobalTimer(102, NewTask(0, [&](W_L_PARAM&) { ++calls; }), kOwner);
  ASSERT_TRUE(uitest::PumpUntil([&] { return calls >= 2; }));
  KillGlobalTimer(102, kOwner);
  // No message is dispatched between the kill and this read, so the count is exact.
  int callsAtKill = calls;
  // The kill shows at once in these two answers, while the map entry stays until a pass of the
  // timer removes it. That is why the next step has to pump.
  EXPECT_TRUE(IsGlobalTimerStopped(102, kOwner));
  EXPECT_EQ(GetGlobalTimerTask(102, kOwner), nullptr);
  ASSERT_TRUE(uitest::PumpUntil([] { return g_globalTasks.empty(); }));
  // Gives a call that was still to come, or a timer left running, time to show itself.
  uitest::PumpFor(60);
  EXPECT_EQ(calls, callsAtKill);
  // The underlying named timer goes away with the last task.
  EXPECT_FALSE(g_timerRegistry.Has("GLOBAL_TIMER"));
}

TEST_F(GlobalTimerTest, KillFromInsideItsOwnCallbackStopsAfterThatCall) {
  int calls = 0;
  SetGlobalTimer(103,
                 NewTask(0,
                         [&](W_L_PARAM&) {
                           ++calls;
                           // The task being killed owns the lambda that is running, so deleting it
                           // here would destroy the captures still in use. The kill only marks it,
                           // and removal waits until the tick is over.
                           KillGlobalTimer(103, kOwner);
                           // Still in its tick: not deletable yet, though stopped.
                           EXPECT_FALSE(IsGlobalTimerFree(103, kOwner));
                           EXPECT_TRUE(IsGlobalTimerStopped(103, kOwner));
                         }),
                 kOwner);
  ASSERT_TRUE(uitest::PumpUntil([] { return g_globalTasks.empty(); }));
  uitest::PumpFor(50);
  EXPECT_EQ(calls, 1);
}

TEST_F(GlobalTimerTest, SecondTaskUnderTheSameKeyReplacesTheFirstsContents) {
  int first = 0;
  int second = 0;
  SetGlobalTimer(104, NewTask(0, [&](W_L_PARAM&) { ++first; }), kOwner);
  // Kept to show that the second registration fills this same object with the new callback and
  // argument instead of putting another one in the map.
  StTimerTask* registered = GetGlobalTimerTask(104, kOwner);
  W_L_PARAM argument(7, 8, 9);
  // The argument's code is 7, so each call adds 7 and the wait for 14 ends after two calls. A
  // total that is no multiple of 7 would mean a call with some other argument. No message is
  // dispatched between the two registrations, so the first callback cannot have run.
  SetGlobalTimer(
      104, new StTimerTask([&](W_L_PARAM& a) { second += static_cast<int>(a.code); }, 0, argument),
      kOwner);
  EXPECT_EQ(GetGlobalTimerTask(104, kOwner), registered);
  EXPECT_EQ(g_globalTasks.size(), 1u);
  ASSERT_TRUE(uitest::PumpUntil([&] { return second >= 14; }));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second % 7, 0);
}

TEST_F(GlobalTimerTest, ArgumentChangesPersistBetweenCalls) {
  std::vector<WPARAM> seen;
  // The callback gets a reference to the argument kept in the task, so its increment is what the
  // next call sees: 0, then 1, then 2.
  SetGlobalTimer(105, NewTask(0, [&](W_L_PARAM& a) { seen.push_back(a.wParam++); }), kOwner);
  ASSERT_TRUE(uitest::PumpUntil([&] { return seen.size() >= 3; }));
  EXPECT_EQ(seen[0], 0u);
  EXPECT_EQ(seen[1], 1u);
  EXPECT_EQ(seen[2], 2u);
}

TEST_F(GlobalTimerTest, DelegateTasksCallTheirFunction) {
  // Static because the lambda captures nothing and so could not reach an automatic variable. It is
  // set back to 0 below in case the test runs more than once in a process.
  static int calls;
  calls = 0;
  StDelegateHolder holder = MakeFunctionDelegate([](W_L_PARAM&) { ++calls; });
  W_L_PARAM argument;
  SetGlobalTimer(106, new StTimerTask(holder, 0, &argument), kOwner);
  ASSERT_TRUE(uitest::PumpUntil([] { return calls >= 2; }));
}

// The thread's loop is driven here by GetMessage alone (no wake timer), so every pass of the
// global timer shows up as a WM_TIMER that carries its procedure.
TEST_F(GlobalTimerTest, PassesOnlyWhenATaskIsDue) {
  int calls = 0;
  SetGlobalTimer(108, NewTask(150, [&](W_L_PARAM&) { ++calls; }), kOwner);
  // Ends the wait should the task never run.
  const UINT_PTR guard = SetTimer(nullptr, 0, 10000, uitest::WakeProc);
  int passes = 0;
  MSG msg;
  while (calls < 3 && GetMessage(&msg, nullptr, 0, 0)) {
    // Leaves before the guard's own message is dispatched; the assertion after the loop then
    // reports the calls that did not come.
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == guard) break;
    if (msg.message == WM_TIMER && msg.lParam == reinterpret_cast<LPARAM>(&GlobalTimerProc))
      ++passes;
    DispatchMessage(&msg);
  }
  KillTimer(nullptr, guard);
  // Tells a loop that ended by the guard from one that ended because the task ran three times, and
  // fixes the bound below at 6 passes.
  ASSERT_EQ(calls, 3);
  // A pass per call, and a spare one for a pass that came a little early; a timer that ticked
  // every few milliseconds would have made dozens.
  EXPECT_LE(passes, 2 * calls);
}

TEST_F(GlobalTimerTest, NearerTaskRegisteredWhileTheTimerSleepsRunsAtItsOwnTime) {
  bool far = false;
  bool near = false;
  SetGlobalTimer(109, NewTask(60000, [&](W_L_PARAM&) { far = true; }), kOwner);
  // Lets the timer settle into its long wait for the far task, so that the next registration has
  // to shorten a wait already under way.
  uitest::PumpFor(20);
  SetGlobalTimer(110, NewTask(30, [&](W_L_PARAM&) { near = true; }), kOwner);
  // PumpUntil gives up after 3 seconds by default, far less than the 60 seconds the timer would
  // otherwise sleep.
  EXPECT_TRUE(uitest::PumpUntil([&] { return near; }));
  EXPECT_FALSE(far);
  // Killing the far task lets a pass delete it soon, not when it would have been due.
  KillGlobalTimer(109, kOwner);
  KillGlobalTimer(110, kOwner);
  EXPECT_TRUE(uitest::PumpUntil([] { return g_globalTasks.empty(); }));
  EXPECT_FALSE(g_timerRegistry.Has("GLOBAL_TIMER"));
}

// An object whose member function a task calls through a member delegate.
struct Stepper {
  // Records the code before raising it, so the first call stores 40 and the second 41.
  void Step(W_L_PARAM& argument) { steps.push_back(argument.code++); }
  std::vector<UINT_PTR> steps;
};

TEST_F(GlobalTimerTest, MemberDelegateTasksStepTheirObjectAndCopiesLeaveTheRecord) {
  Stepper stepper;
  StDelegateHolder holder = MakeMemberDelegate(&stepper, &Stepper::Step);
  EXPECT_EQ(holder.Get()->GetKind(), 0);  // a member delegate
  W_L_PARAM argument(40, 7, 9);
  SetGlobalTimer(107, new StTimerTask(holder, 0, &argument), kOwner);
  ASSERT_TRUE(uitest::PumpUntil([&] { return stepper.steps.size() >= 2; }));
  KillGlobalTimer(107, kOwner);
  EXPECT_EQ(stepper.steps[0], 40u);
  EXPECT_EQ(stepper.steps[1], 41u);
  // Built from the same local argument, which still holds 40 although the registered task has
  // counted its own past 41: the task works on a copy, not on the caller's record.
  StTimerTask record(holder, 0, &argument);
  W_L_PARAM copy;
  CopyTaskParam(record, &copy);
  EXPECT_EQ(copy.code, 40u);
  EXPECT_EQ(copy.wParam, 7u);
  EXPECT_EQ(copy.lParam, 9);
  copy.code = 1;
  EXPECT_EQ(record.GetArgument().code, 40u);  // a copy: the task's own record is untouched
}

TEST_F(GlobalTimerTest, RefusesKeyZeroAndNullTask) {
  EXPECT_FALSE(SetGlobalTimer(0, NewTask(0, [](W_L_PARAM&) {}), kOwner));
  EXPECT_FALSE(SetGlobalTimer(107, nullptr, kOwner));
  EXPECT_TRUE(g_globalTasks.empty());
}

TEST_F(GlobalTimerTest, UnregisteredPairsReadAsStoppedAndFree) {
  // A pair that was never registered gives the same answers as one whose task has been removed, so
  // callers need not tell the two apart.
  EXPECT_TRUE(IsGlobalTimerStopped(4242, kOwner));
  EXPECT_TRUE(IsGlobalTimerFree(4242, kOwner));
  EXPECT_EQ(GetGlobalTimerTask(4242, kOwner), nullptr);
  KillGlobalTimer(4242, kOwner);  // changes nothing
  EXPECT_TRUE(g_globalTasks.empty());
}

TEST_F(GlobalTimerTest, KeysAreOwnerThenKey) {
  EXPECT_EQ(FormatTimerKey(0, -6), "o:0 k:-6");
  EXPECT_EQ(FormatTimerKey(3, 257), "o:3 k:257");
}

TEST(NamedTimerTest, RefusedOnAThreadThatIsNotAUiThread) {
  // Starts at a value other than 0, so the 0 checked below must have come from the call.
  UINT_PTR id = 1;
  std::thread other([&] {
    id = NamedTimerSet("base2-test-other", nullptr, kLibraryTimerId, 10, uitest::WakeProc);
  });
  other.join();
  EXPECT_EQ(id, 0u);
  EXPECT_FALSE(g_timerRegistry.Has("base2-test-other"));
}

TEST(NamedTimerTest, OneTimerPerNameUntilKilled) {
  uitest::BecomeUiThread();
  UINT_PTR first = NamedTimerSet("base2-test", nullptr, kLibraryTimerId, 10, uitest::WakeProc);
  ASSERT_NE(first, 0u);
  // Asking again under a name in use gives back the existing id, even with another interval.
  EXPECT_EQ(NamedTimerSet("base2-test", nullptr, kLibraryTimerId, 50, uitest::WakeProc), first);
  EXPECT_TRUE(NamedTimerKill("base2-test"));
  EXPECT_FALSE(g_timerRegistry.Has("base2-test"));
  // Killing a name that is no longer registered also counts as success.
  EXPECT_TRUE(NamedTimerKill("base2-test"));
}

}  // namespace

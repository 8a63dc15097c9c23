/*
 * Checks SetTimer and KillTimer with and without a window: how ids are given, when a timer fires
 * relative to posted messages, and what stops it. Most tests set 10 ms timers, pump this thread's
 * queue until enough calls are counted, and then compare the counters. To show that a timer stays
 * silent, a second one is left running as a clock.
 */
#include "platform/win/timers.h"

#include "tests/platform/win/loop_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using wintest::LoopThread;
using wintest::PumpUntil;
using wintest::TestWindow;

struct Counts {
  int a = 0;
  int b = 0;
  int self_killing = 0;
};
// Timer procedures are plain functions and carry no state of their own, so they count here. Each
// test that uses the counters resets them first.
Counts g_counts;

void CountA(HWND, UINT, UINT_PTR, DWORD) { ++g_counts.a; }
void CountB(HWND, UINT, UINT_PTR, DWORD) { ++g_counts.b; }

TEST(Timers, WindowlessTimersGetTheirOwnIdsAndFireUntilKilled) {
  g_counts = {};
  UINT_PTR a = SetTimer(nullptr, 0, 10, &CountA);
  UINT_PTR b = SetTimer(nullptr, 0, 10, &CountB);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  ASSERT_TRUE(PumpUntil([] { return g_counts.a >= 3 && g_counts.b >= 3; }));

  EXPECT_TRUE(KillTimer(nullptr, a));
  EXPECT_FALSE(KillTimer(nullptr, a));
  const int a_at_kill = g_counts.a;
  const int b_at_kill = g_counts.b;
  // Three more calls of b leave the killed timer a time in which it would have fired again.
  ASSERT_TRUE(PumpUntil([&] { return g_counts.b >= b_at_kill + 3; }));
  EXPECT_EQ(g_counts.a, a_at_kill);
  KillTimer(nullptr, b);
}

TEST(Timers, ResettingAWindowlessTimerKeepsItsId) {
  g_counts = {};
  UINT_PTR id = SetTimer(nullptr, 0, 10000, &CountA);
  // Passing the existing id replaces both period and procedure: 10000 ms with CountA becomes 10 ms
  // with CountB, so a must stay at 0.
  EXPECT_EQ(SetTimer(nullptr, id, 10, &CountB), id);
  ASSERT_TRUE(PumpUntil([] { return g_counts.b >= 1; }));
  EXPECT_EQ(g_counts.a, 0);
  KillTimer(nullptr, id);
}

TEST(Timers, TimerKilledInsideItsOwnProcIsNotCalledAgain) {
  g_counts = {};
  // Static because the timer procedure cannot capture. It is set before the queue is pumped, so
  // the procedure finds the right id.
  static UINT_PTR id = 0;
  id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR event, DWORD) {
    ++g_counts.self_killing;
    EXPECT_EQ(event, id);
    EXPECT_TRUE(KillTimer(nullptr, event));
  });
  UINT_PTR witness = SetTimer(nullptr, 0, 10, &CountB);
  ASSERT_TRUE(PumpUntil([] { return g_counts.b >= 10; }));
  EXPECT_EQ(g_counts.self_killing, 1);
  KillTimer(nullptr, witness);
}

TEST(Timers, PostedMessagesComeBeforeADueTimer) {
  g_counts = {};
  UINT_PTR id = SetTimer(nullptr, 0, 10, &CountA);
  // Four periods long, yet only one call is expected at the end: missed ticks do not pile up.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  MSG msg;
  // Turns the context so the timer is due, without taking it.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  ASSERT_EQ(msg.wParam, id);
  for (UINT i = 0; i < 3; ++i) {
    PostMessage(nullptr, WM_APP + i, 0, 0);
  }
  std::vector<UINT> order;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    order.push_back(msg.message);
    DispatchMessage(&msg);
  }
  // The timer was due before the three posts were made and still comes after them.
  EXPECT_EQ(order, (std::vector<UINT>{WM_APP, WM_APP + 1, WM_APP + 2, WM_TIMER}));
  EXPECT_EQ(g_counts.a, 1);
  KillTimer(nullptr, id);
}

TEST(Timers, WindowTimerPostsWmTimerToItsWindowUntilDestroyed) {
  std::vector<WPARAM> ids;
  auto window =
      std::make_unique<TestWindow>([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_TIMER) {
          ids.push_back(wParam);
        }
        return 0;
      });
  HWND hwnd = window->hwnd();
  // A window's timer keeps the id the caller chose. Without a procedure, each tick reaches the
  // window procedure as WM_TIMER with that id in wParam.
  EXPECT_EQ(SetTimer(hwnd, 42, 10, nullptr), 42u);
  ASSERT_TRUE(PumpUntil([&] { return ids.size() >= 2; }));
  EXPECT_EQ(ids[0], 42u);
  window.reset();
  EXPECT_FALSE(KillTimer(hwnd, 42));  // destroying the window took its timer
  EXPECT_EQ(SetTimer(hwnd, 43, 10, nullptr), 0u);
}

TEST(Timers, TimerOnAnotherThreadsWindowIsRefused) {
  LoopThread other([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  // Timers belong to the thread that owns the window, so both setting and killing from here fail.
  EXPECT_EQ(SetTimer(other.hwnd(), 1, 10, nullptr), 0u);
  EXPECT_FALSE(KillTimer(other.hwnd(), 1));
}

TEST(Timers, PostedWmTimerCannotCallAnArbitraryProc) {
  g_counts = {};
  // In Win32 the lParam of WM_TIMER carries the procedure's address. No timer with id 99 was set
  // here, so dispatching the message must not call CountA.
  PostMessage(nullptr, WM_TIMER, 99, reinterpret_cast<LPARAM>(&CountA));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessage(&msg);
  EXPECT_EQ(g_counts.a, 0);
}

}  // namespace

/*
 * Exercises the message loop as a whole: GetMessage, PeekMessage and SendMessage running on top of
 * GLib contexts, within one thread and between threads. Tests either pump the queue of the thread
 * they run on or send to a window owned by a second thread, and compare the answers with values
 * only the intended procedure could compute. RunNestedLoop is the common body of the two nested
 * tests, entered once from a window procedure and once from a GLib callback. Calls that could
 * block for good are mostly bounded by ten seconds, through a Watchdog or a timed wait.
 */
#include "platform/win/message_loop.h"

#include "tests/platform/win/loop_helpers.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

using wintest::LoopThread;
using wintest::PumpUntil;
using wintest::TestWindow;

TEST(MessageLoop, GlibSourcesRunInsideGetMessageOnTheDefaultContext) {
  struct Seen {
    bool idle = false;
    bool timeout = false;
  } seen;
  g_idle_add(
      [](gpointer data) -> gboolean {
        static_cast<Seen*>(data)->idle = true;
        return G_SOURCE_REMOVE;
      },
      &seen);
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        static_cast<Seen*>(data)->timeout = true;
        // GetMessage returns 0 for the quit, which ends the loop below. Quitting from the 20 ms
        // source gives the idle source, ready from the first turn, its chance to run before that.
        PostQuitMessage(0);
        return G_SOURCE_REMOVE;
      },
      &seen);
  wintest::Watchdog watchdog(GetCurrentThreadId(), std::chrono::seconds(10));
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    DispatchMessage(&msg);
  }
  // Tells a loop that ended through the timeout source from one that ran into the time limit.
  EXPECT_FALSE(watchdog.fired());
  EXPECT_TRUE(seen.idle);
  EXPECT_TRUE(seen.timeout);
}

TEST(MessageLoop, WorkerLoopTurnsItsOwnThreadDefaultContext) {
  std::promise<bool> result;
  std::thread worker([&] {
    MSG msg;
    // The thread has not used the message functions yet. This call comes before the context is
    // looked up, since the test expects the thread's own context to be in place after it.
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    GMainContext* own = g_main_context_get_thread_default();
    // GLib reports null when a thread has no context of its own and would fall back on the global
    // default one. The promise is set before leaving, so the main thread's get() has a value.
    if (own == nullptr || own == g_main_context_default()) {
      result.set_value(false);
      return;
    }
    // g_idle_add would attach to the global default context, which this thread does not turn, so
    // the source is built by hand and attached to the worker's own.
    GSource* idle = g_idle_source_new();
    g_source_set_callback(
        idle,
        [](gpointer) -> gboolean {
          PostQuitMessage(0);
          return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
    g_source_attach(idle, own);
    // The context took its own reference on attaching, so the source lives on until its callback
    // returns G_SOURCE_REMOVE.
    g_source_unref(idle);
    wintest::Watchdog watchdog(GetCurrentThreadId(), std::chrono::seconds(10));
    while (GetMessage(&msg, nullptr, 0, 0)) {
    }
    result.set_value(!watchdog.fired());
  });
  EXPECT_TRUE(result.get_future().get());
  worker.join();
}

// A modal loop run from inside a handler keeps delivering posts, timers and sends.
struct NestedLoopResult {
  bool inner_seen = false;
  int timer_calls = 0;
  LRESULT answer = 0;
};

// Starts one post, one repeating timer and one send from another thread, then loops until all
// three have come through. It has to be called on a thread that may create a window, and it blocks
// that thread until then or until GetMessage returns 0.
NestedLoopResult RunNestedLoop() {
  static constexpr UINT kInner = WM_APP + 2;
  static constexpr UINT kAsk = WM_APP + 3;
  // The timer procedure is a plain function pointer, so its lambda cannot capture and counts in a
  // static. It is reset on entry because two tests call this function in the same process.
  static int timer_calls = 0;
  timer_calls = 0;
  bool inner_seen = false;
  std::atomic<LRESULT> answer{0};
  TestWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    inner_seen = inner_seen || message == kInner;
    // The asker sends 41 and so gets 42. The loop below reads 0 as no answer yet, so the real
    // answer must not be 0.
    return message == kAsk ? static_cast<LRESULT>(wParam) + 1 : 0;
  });
  HWND hwnd = window.hwnd();
  UINT_PTR timer = SetTimer(nullptr, 0, 15, [](HWND, UINT, UINT_PTR, DWORD) { ++timer_calls; });
  PostMessage(hwnd, kInner, 0, 0);
  std::thread asker([hwnd, &answer] {
    answer = SendMessage(hwnd, kAsk, 41, 0);
    // The answer is stored only after this window has served the send, when the loop may already
    // be waiting in GetMessage again. The empty message wakes it so that it checks its condition
    // once more.
    PostMessage(hwnd, WM_NULL, 0, 0);
  });
  wintest::Watchdog watchdog(GetCurrentThreadId(), std::chrono::seconds(10));
  MSG msg;
  // The condition is checked before GetMessage, so the loop does not wait for a further message
  // once everything has arrived.
  while ((!inner_seen || timer_calls < 2 || answer == 0) && GetMessage(&msg, nullptr, 0, 0)) {
    DispatchMessage(&msg);
  }
  KillTimer(nullptr, timer);
  // The asker writes to a local of this function, so it must end before the function returns.
  asker.join();
  return {inner_seen, timer_calls, answer.load()};
}

void ExpectNestedLoopDelivered(const NestedLoopResult& result) {
  EXPECT_TRUE(result.inner_seen);
  EXPECT_GE(result.timer_calls, 2);
  EXPECT_EQ(result.answer, 42);
}

TEST(MessageLoop, NestedLoopFromAWindowProcedureDeliversPostsTimersAndSends) {
  static constexpr UINT kEnterNested = WM_APP + 1;
  bool done = false;
  NestedLoopResult result;
  TestWindow outer([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == kEnterNested) {
      // The procedure does not return until the nested loop has finished, so the loop that
      // dispatched kEnterNested is still on the stack while messages are delivered inside it.
      result = RunNestedLoop();
      done = true;
    }
    return 0;
  });
  ASSERT_TRUE(PostMessage(outer.hwnd(), kEnterNested, 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  ExpectNestedLoopDelivered(result);
}

TEST(MessageLoop, NestedLoopFromAGlibCallbackDeliversPostsTimersAndSends) {
  // As when a GDK event handler opens a modal loop: our sources must recurse.
  struct State {
    bool done = false;
    NestedLoopResult result;
  } state;
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* state = static_cast<State*>(data);
        // The nested loop runs within this one dispatch. GLib holds back a source that is being
        // dispatched unless it is marked as able to recurse, so any source the nested loop relies
        // on needs that mark if it is itself on the stack.
        state->result = RunNestedLoop();
        state->done = true;
        return G_SOURCE_REMOVE;
      },
      &state);
  ASSERT_TRUE(PumpUntil([&] { return state.done; }));
  ExpectNestedLoopDelivered(state.result);
}

TEST(MessageLoop, PeekMessageFiltersByWindowAndRange) {
  TestWindow a([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  TestWindow b([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  PostMessage(a.hwnd(), WM_APP + 1, 0, 0);
  PostMessage(b.hwnd(), WM_APP + 2, 0, 0);
  PostMessage(nullptr, WM_APP + 3, 0, 0);
  // Win32 takes a window filter of -1 to mean messages posted to the thread with no window.
  const auto thread_only = reinterpret_cast<HWND>(-1);

  struct Case {
    HWND filter;
    UINT first, last, flags;
    UINT expected;  // 0: nothing
  };
  // The rows share one queue and depend on their order. It starts as +1 for a, +2 for b and +3 for
  // the thread; the two PM_NOREMOVE rows leave it alone, the third row takes +1, and the last two
  // rows take +2 and +3. A range of 0 to 0 means no range filter.
  const Case cases[] = {
      {b.hwnd(), 0, 0, PM_NOREMOVE, WM_APP + 2},     // stays queued
      {thread_only, 0, 0, PM_NOREMOVE, WM_APP + 3},  // thread messages only
      {nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE, WM_APP + 1},
      {a.hwnd(), 0, 0, PM_REMOVE, 0},                  // a's only message is gone
      {nullptr, WM_USER, WM_USER + 10, PM_REMOVE, 0},  // nothing in range
      {nullptr, 0, 0, PM_REMOVE, WM_APP + 2},          // order kept for the rest
      {nullptr, 0, 0, PM_REMOVE, WM_APP + 3},
  };
  for (const Case& c : cases) {
    MSG msg;
    BOOL found = PeekMessage(&msg, c.filter, c.first, c.last, c.flags);
    if (c.expected == 0) {
      EXPECT_FALSE(found);
    } else {
      // Stops here when nothing was found, because msg would hold no message to compare.
      ASSERT_TRUE(found);
      EXPECT_EQ(msg.message, c.expected);
    }
  }
}

TEST(MessageLoop, SendToOtherThreadRunsThereAndReturnsAnswer) {
  std::atomic<DWORD> ran_on{0};
  LoopThread target([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_APP) {
      return 0;
    }
    ran_on = GetCurrentThreadId();
    // Puts both parameters into the answer: 12 and 34 give 12 * 1000 + 34 = 12034, so a swapped or
    // lost parameter shows.
    return static_cast<LRESULT>(wParam) * 1000 + lParam;
  });
  EXPECT_EQ(SendMessage(target.hwnd(), WM_APP, 12, 34), 12034);
  EXPECT_EQ(ran_on.load(), target.thread_id());

  // Several senders at once each get their own answer.
  std::vector<std::future<LRESULT>> answers;
  for (int i = 0; i < 8; ++i) {
    // The index is captured by value because the loop changes it while the senders run.
    answers.push_back(std::async(std::launch::async, [&, i] {
      return SendMessage(target.hwnd(), WM_APP, static_cast<WPARAM>(i), 5);
    }));
  }
  for (int i = 0; i < 8; ++i) {
    // Sender 3 must get 3005; an answer handed to the wrong sender would differ in the thousands.
    EXPECT_EQ(answers[i].get(), i * 1000 + 5);
  }
}

TEST(MessageLoop, SendOnOwnThreadCallsProcedureDirectly) {
  TestWindow window([](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    return message == WM_APP ? static_cast<LRESULT>(wParam) + 1 : 0;
  });
  // No loop runs on this thread, so the answer 10 has to come from a call made within SendMessage
  // itself.
  EXPECT_EQ(SendMessage(window.hwnd(), WM_APP, 9, 0), 10);
  EXPECT_EQ(SendMessage(nullptr, WM_APP, 9, 0), 0);
}

// This thread sends 20 and waits; the other thread's procedure sends 20 back here, gets 40 and
// answers 41. There is no loop on this side, so SendMessage must serve incoming sends while it
// waits, or each thread would wait for the other.
TEST(MessageLoop, WaitingSenderServesSendsMadeBackToIt) {
  static constexpr UINT kCallBack = WM_APP + 5;
  TestWindow here([](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    return message == kCallBack ? static_cast<LRESULT>(wParam) * 2 : 0;
  });
  HWND here_hwnd = here.hwnd();
  LoopThread there([here_hwnd](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message != WM_APP) {
      return 0;
    }
    return SendMessage(here_hwnd, kCallBack, wParam, 0) + 1;
  });
  wintest::Watchdog watchdog(GetCurrentThreadId(), std::chrono::seconds(10));
  EXPECT_EQ(SendMessage(there.hwnd(), WM_APP, 20, 0), 41);
}

TEST(MessageLoop, SendToThreadWhoseLoopEndedReturnsZeroAtOnce) {
  std::atomic<int> calls{0};
  LoopThread target([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_APP) {
      ++calls;
    }
    // Any served message answers 7, so the 0 expected below can only mean that the procedure was
    // not reached.
    return 7;
  });
  auto ended = target.loop_ended();
  target.Quit();
  // The send must start after the loop has ended; before that it could still be served.
  ended.wait();
  // Sent from a helper thread so that the wait for its answer can be limited.
  auto sent =
      std::async(std::launch::async, [&] { return SendMessage(target.hwnd(), WM_APP, 0, 0); });
  ASSERT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(sent.get(), 0);
  EXPECT_EQ(calls.load(), 0);
}

// Covers a send that is already waiting when its target goes away. The target takes a single
// message, kBusy, and is held inside it while the send is made; once released it leaves without
// looking at its queue again.
TEST(MessageLoop, SendFailsWhenTargetThreadEndsBeforeServingIt) {
  static constexpr UINT kBusy = WM_APP + 1;
  std::promise<void> release_busy;
  auto busy_released = release_busy.get_future().share();
  std::promise<void> busy_entered;
  std::atomic<int> asks{0};
  std::promise<HWND> window_made;
  std::thread target([&] {
    TestWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
      if (message == kBusy) {
        busy_entered.set_value();
        // Keeps the target thread inside the procedure, so a send made meanwhile can only wait.
        busy_released.wait();
      }
      if (message == WM_APP) {
        ++asks;
      }
      return 5;
    });
    window_made.set_value(window.hwnd());
    MSG msg;
    // One message, then the thread leaves without looping again.
    if (GetMessage(&msg, nullptr, 0, 0)) {
      DispatchMessage(&msg);
    }
  });
  HWND hwnd = window_made.get_future().get();
  PostMessage(hwnd, kBusy, 0, 0);
  // From here on the target has taken its one message, so it cannot pick the send instead.
  busy_entered.get_future().wait();
  auto sent = std::async(std::launch::async, [&] { return SendMessage(hwnd, WM_APP, 0, 0); });
  // Nothing signals that the send is waiting, so the sender is given time to get there before the
  // target is released.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  release_busy.set_value();
  ASSERT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The procedure would have answered 5; 0 is the failed send.
  EXPECT_EQ(sent.get(), 0);
  target.join();
  EXPECT_EQ(asks.load(), 0);
}

}  // namespace

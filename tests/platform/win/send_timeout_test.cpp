/*
 * Checks SendMessageTimeoutW against a window on another thread, a window on the calling thread
 * and a handle that names no window. The hung window is a LoopThread whose procedure waits on a
 * future until the test releases it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "tests/platform/win/loop_helpers.h"

namespace wintest {
namespace {

TEST(SendMessageTimeout, AnswersWhenServedInTimeAndGivesUpOnAHungWindow) {
  std::promise<void> unblock;
  std::shared_future<void> unblocked = unblock.get_future().share();
  LoopThread target([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_APP) return static_cast<LRESULT>(wParam) + 1;
    if (message == WM_APP + 1) unblocked.wait();  // a hung window
    return 0;
  });
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutW(target.hwnd(), WM_APP, 41, 0, SMTO_NORMAL, 5000, &result), 0);
  EXPECT_EQ(result, 42u);

  const auto started = std::chrono::steady_clock::now();
  // A marker value, so that a write to result on time-out would show.
  result = 7;
  EXPECT_EQ(SendMessageTimeoutW(target.hwnd(), WM_APP + 1, 0, 0, SMTO_NORMAL, 100, &result), 0);
  EXPECT_EQ(result, 7u);  // untouched on time-out
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
  // Lets the procedure return; until then the target thread can serve nothing, and the next send
  // would time out too.
  unblock.set_value();
  // The window comes back and answers again.
  EXPECT_NE(SendMessageTimeoutW(target.hwnd(), WM_APP, 1, 0, SMTO_NORMAL, 5000, &result), 0);
  EXPECT_EQ(result, 2u);
}

TEST(SendMessageTimeout, SameThreadIsADirectCallAndStaleHandlesFail) {
  TestWindow window(
      [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return message == WM_APP ? 5 : 0; });
  DWORD_PTR result = 0;
  // A time limit of 0 is enough because a call on the same thread has nothing to wait for.
  EXPECT_NE(SendMessageTimeoutW(window.hwnd(), WM_APP, 0, 0, SMTO_NORMAL, 0, &result), 0);
  EXPECT_EQ(result, 5u);
  EXPECT_EQ(
      SendMessageTimeoutW(reinterpret_cast<HWND>(0x1), WM_APP, 0, 0, SMTO_NORMAL, 10, &result), 0);
}

}  // namespace
}  // namespace wintest

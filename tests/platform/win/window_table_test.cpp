/*
 * Checks the life of a message window: creation, its stored procedure and user data, destruction
 * and what its handle does afterwards. Plain functions serve as window procedures; RecordingProc
 * notes each message in g_seen and passes it on to the default procedure, so tests can compare the
 * exact order. A window belongs to the thread that made it: no other thread can destroy it, and it
 * goes when that thread ends.
 */
#include "platform/win/window_table.h"

#include "tests/platform/win/loop_helpers.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

using wintest::PumpUntil;
using wintest::TestWindow;

std::vector<UINT> g_seen;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(message);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Expects the replaced procedure in the window's user data, so that must be stored before any
  // message arrives.
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (message == WM_APP) {
    return 100 + CallWindowProc(previous, hwnd, message, wParam, lParam);
  }
  return CallWindowProc(previous, hwnd, message, wParam, lParam);
}

LRESULT AnswerSeven(HWND, UINT message, WPARAM, LPARAM) { return message == WM_APP ? 7 : 0; }

TEST(WindowTable, UserDataAndProcedureCanBeReplaced) {
  int owner = 0;
  HWND hwnd = CreateMessageWindow(&AnswerSeven, &owner);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&owner));

  // Subclassing: the new procedure keeps the old one and chains to it.
  LONG_PTR old = SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
  EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(&AnswerSeven));
  // User data still holds &owner up to here, and SubclassProc would call that as a procedure, so
  // no message may be sent between the two replacements.
  EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, old), reinterpret_cast<LONG_PTR>(&owner));
  // SubclassProc adds 100 to the 7 it gets from AnswerSeven.
  EXPECT_EQ(SendMessage(hwnd, WM_APP, 0, 0), 107);
  // Zero is refused and changes nothing, as the second 107 shows.
  EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_WNDPROC, 0), 0);  // a window keeps a procedure
  EXPECT_EQ(SendMessage(hwnd, WM_APP, 0, 0), 107);

  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
  EXPECT_NE(pid, 0u);
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(CreateMessageWindow(nullptr, nullptr), nullptr);
}

TEST(WindowTable, DestroyWindowSendsDestroyMessagesAndRetiresTheHandle) {
  g_seen.clear();
  HWND hwnd = CreateMessageWindow(&RecordingProc, nullptr);
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(g_seen, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));

  struct Case {
    const char* what;
    bool value;
  };
  // The calls run in the order written, all on a handle that is already destroyed, and each has to
  // report failure or 0.
  const Case after[] = {
      {"IsWindow", IsWindow(hwnd) != FALSE},
      {"second DestroyWindow", DestroyWindow(hwnd) != FALSE},
      {"PostMessage", PostMessage(hwnd, WM_APP, 0, 0) != FALSE},
      {"SendMessage answer", SendMessage(hwnd, WM_APP, 0, 0) != 0},
      {"GetWindowLongPtr", GetWindowLongPtr(hwnd, GWLP_USERDATA) != 0},
  };
  for (const Case& c : after) {
    EXPECT_FALSE(c.value) << c.what;
  }
  HWND next = CreateMessageWindow(&RecordingProc, nullptr);
  EXPECT_NE(next, hwnd);  // handles are not reused
  DestroyWindow(next);
}

TEST(WindowTable, CloseThroughDefaultProcedureDestroysTheWindow) {
  g_seen.clear();
  HWND hwnd = CreateMessageWindow(&RecordingProc, nullptr);
  // The default procedure destroys the window while WM_CLOSE is still being handled, so the handle
  // is gone when the send returns.
  SendMessage(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(g_seen, (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

TEST(WindowTable, MessagesPostedToADestroyedWindowAreDropped) {
  int delivered = 0;
  auto doomed = std::make_unique<TestWindow>([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    delivered += message == WM_APP ? 1 : 0;
    return 0;
  });
  ASSERT_TRUE(PostMessage(doomed->hwnd(), WM_APP, 0, 0));
  doomed.reset();
  // Posted as a marker: if the dropped message were still queued, it would be found first.
  PostMessage(nullptr, WM_APP + 1, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_APP + 1);
  EXPECT_EQ(delivered, 0);
}

TEST(WindowTable, OnlyTheOwnerThreadDestroysAWindow) {
  HWND hwnd = CreateMessageWindow(&AnswerSeven, nullptr);
  // Run on a thread of its own, because the refusal depends on the calling thread.
  auto from_other = std::async(std::launch::async, [hwnd] { return DestroyWindow(hwnd); });
  EXPECT_FALSE(from_other.get());
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST(WindowTable, WindowsOfAnExitedThreadAreGone) {
  HWND orphan = nullptr;
  // Joining makes sure the owner has exited before the handle is tried.
  std::thread([&] { orphan = CreateMessageWindow(&AnswerSeven, nullptr); }).join();
  ASSERT_NE(orphan, nullptr);
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_EQ(SendMessage(orphan, WM_APP, 0, 0), 0);
}

TEST(WindowTable, MessageWindowTakesNoKeyTranslation) {
  HWND hwnd = CreateMessageWindow(&AnswerSeven, nullptr);
  MSG key{hwnd, WM_KEYDOWN, 0x41, 0, 0, {}};
  // TranslateMessage returns nonzero when it has translated a key, so this one was left alone.
  EXPECT_FALSE(TranslateMessage(&key));
  DestroyWindow(hwnd);
}

}  // namespace

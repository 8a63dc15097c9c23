/*
 * Checks the per-thread queue behind posting: order and completeness under load, which threads can
 * be posted to, where a post without a window goes, and when a quit is reported. The tests post to
 * the thread they run on or to short-lived threads and read back with PeekMessage, GetMessage or
 * PumpUntil. A thread can be posted to once it has called a message function, and no longer after
 * it has exited.
 */
#include "platform/win/message_queue.h"

#include "tests/platform/win/loop_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using wintest::PumpUntil;

TEST(MessageQueue, PostsFromSeveralThreadsKeepSenderOrderAndLoseNothing) {
  constexpr int kSenders = 4;
  constexpr WPARAM kPerSender = 20000;
  const DWORD loop_thread = GetCurrentThreadId();
  MSG probe;
  PeekMessage(&probe, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts

  // Indexed by sender: the wParam expected next from it. Sender s posts WM_APP + s, so the message
  // number alone tells who sent it.
  std::array<WPARAM, kSenders> next{};
  bool in_order = true;
  int received = 0;
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([s, loop_thread] {
      for (WPARAM i = 0; i < kPerSender; ++i) {
        ASSERT_TRUE(PostThreadMessage(loop_thread, WM_APP + s, i, 0));
      }
    });
  }
  // Ends after 4 * 20000 = 80000 messages. The sender threads do not touch the counters, so these
  // need no lock.
  ASSERT_TRUE(PumpUntil([&] { return received == kSenders * static_cast<int>(kPerSender); },
                        [&](const MSG& msg) {
                          if (msg.message < WM_APP || msg.message >= WM_APP + kSenders) {
                            return;
                          }
                          WPARAM& expected = next[msg.message - WM_APP];
                          // If 6 from one sender were lost, 7 would arrive while 6 is expected,
                          // and in_order would stay false from then on.
                          in_order = in_order && msg.wParam == expected;
                          ++expected;
                          ++received;
                        }));
  for (std::thread& sender : senders) {
    sender.join();
  }
  EXPECT_TRUE(in_order);
  for (WPARAM count : next) {
    EXPECT_EQ(count, kPerSender);
  }
}

TEST(MessageQueue, PostToThreadWithoutQueueFails) {
  std::atomic<DWORD> never_looped{0};
  // Joined before the post, and the thread made no call that would give it a queue.
  std::thread([&] { never_looped = GetCurrentThreadId(); }).join();
  EXPECT_FALSE(PostThreadMessage(never_looped, WM_APP, 0, 0));

  DWORD exited = 0;
  std::thread([&] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    exited = GetCurrentThreadId();
    // Succeeds because the peek made the queue; the same id is refused once the thread has ended.
    EXPECT_TRUE(PostThreadMessage(exited, WM_APP, 0, 0));
  }).join();
  EXPECT_FALSE(PostThreadMessage(exited, WM_APP, 0, 0));
  EXPECT_FALSE(PostThreadMessage(0, WM_APP, 0, 0));
}

TEST(MessageQueue, NullWindowPostGoesToCallingThread) {
  ASSERT_TRUE(PostMessage(nullptr, WM_APP + 3, 11, 22));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, WM_APP + 3);
  EXPECT_EQ(msg.wParam, 11u);
  EXPECT_EQ(msg.lParam, 22);
}

TEST(MessageQueue, QuitIsAnsweredAfterPostedMessages) {
  // Asked for first but reported last: the quit waits until the posted messages are taken, then
  // GetMessage returns 0 and still fills msg with the exit code 7.
  PostQuitMessage(7);
  PostThreadMessage(GetCurrentThreadId(), WM_APP + 1, 0, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_APP + 2, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_APP + 1);
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_APP + 2);
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

TEST(MessageQueue, ThreadIdsAreDistinctAndStable) {
  const DWORD here = GetCurrentThreadId();
  EXPECT_NE(here, 0u);
  EXPECT_EQ(GetCurrentThreadId(), here);
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, here);
  EXPECT_NE(other, 0u);
}

}  // namespace

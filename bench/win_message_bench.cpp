// Posts and delivers 100,000 thread messages from 4 threads to one loop thread and compares
// the rate with g_main_context_invoke doing the same work (one callback per message).

#include "platform/win/win.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

namespace {

// kMessages must divide evenly by this: 4 senders post 25,000 each, while 3 would send 99,999 and
// leave the loop waiting for one more.
constexpr int kSenders = 4;
constexpr int kMessages = 100000;
constexpr int kRounds = 7;
constexpr double kGoal = 0.8;

using Clock = std::chrono::steady_clock;

// Runs `deliver` on a loop thread and `send(i)` kMessages / kSenders times on each of the
// sender threads; answers the seconds from the start signal until the last delivery.
template <typename Setup, typename Send>
double TimeRound(Setup setup, Send send) {
  // Set once `setup` has run on the loop thread, so no sender can start before there is a target.
  std::promise<void> ready;
  std::atomic<bool> go{false};
  // Written by the loop thread and read only after its join, so it needs no lock.
  Clock::time_point finished;
  std::thread loop([&] {
    auto deliver = setup();
    ready.set_value();
    deliver();
    finished = Clock::now();
  });
  ready.get_future().wait();
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      // Senders wait here, so creating the threads stays outside the measured time.
      while (!go.load()) {
        std::this_thread::yield();
      }
      for (int i = 0; i < kMessages / kSenders; ++i) {
        send(s, i);
      }
    });
  }
  const Clock::time_point start = Clock::now();
  go = true;
  for (std::thread& sender : senders) {
    sender.join();
  }
  loop.join();
  return std::chrono::duration<double>(finished - start).count();
}

double QueueRound() {
  std::atomic<DWORD> target{0};
  return TimeRound(
      [&] {
        MSG msg;
        // Looking without removing makes the system create this thread's message queue; a post to
        // a thread without one fails.
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        target = GetCurrentThreadId();
        return [] {
          MSG msg;
          int delivered = 0;
          // Ends when all the WM_APP messages have arrived, or earlier on WM_QUIT, when GetMessage
          // answers 0. Other messages are dispatched but not counted.
          while (delivered < kMessages && GetMessage(&msg, nullptr, 0, 0)) {
            delivered += msg.message == WM_APP ? 1 : 0;
            DispatchMessage(&msg);
          }
        };
      },
      [&](int sender, int i) {
        PostThreadMessage(target, WM_APP, static_cast<WPARAM>(sender), i);
      });
}

double InvokeRound() {
  std::atomic<GMainContext*> target{nullptr};
  // Static so that the callback, which must be captureless to pass as a C function pointer, can
  // reach it. The callbacks run on the loop thread, so a plain int is enough; each round resets it
  // before the senders start.
  static int delivered = 0;
  return TimeRound(
      [&] {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        target = context;
        delivered = 0;
        return [context] {
          while (delivered < kMessages) {
            g_main_context_iteration(context, TRUE);
          }
          g_main_context_pop_thread_default(context);
          g_main_context_unref(context);
        };
      },
      [&](int, int) {
        g_main_context_invoke(
            target.load(),
            [](gpointer) -> gboolean {
              ++delivered;
              // Removes the source after one call; otherwise it would run again and be counted
              // twice.
              return G_SOURCE_REMOVE;
            },
            nullptr);
      });
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  std::vector<double> queue_times;
  std::vector<double> invoke_times;
  for (int round = 0; round < kRounds; ++round) {
    queue_times.push_back(QueueRound());
    invoke_times.push_back(InvokeRound());
  }
  // A median of 0.05 s gives 2,000,000 messages/s. A ratio above 1 means the message queue is the
  // faster side.
  const double queue_rate = kMessages / Median(queue_times);
  const double invoke_rate = kMessages / Median(invoke_times);
  const double ratio = queue_rate / invoke_rate;
  std::printf("thread messages, %d senders -> 1 loop, %d messages (median of %d rounds)\n",
              kSenders, kMessages, kRounds);
  std::printf("  PostThreadMessage + GetMessage: %12.0f messages/s\n", queue_rate);
  std::printf("  g_main_context_invoke:          %12.0f messages/s\n", invoke_rate);
  std::printf("  ratio %.2f (goal: at least %.2f) %s\n", ratio, kGoal,
              ratio >= kGoal ? "met" : "NOT MET");
  return 0;
}

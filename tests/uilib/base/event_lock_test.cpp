/*
 * Exercises CxEvent and CxLock with real threads. Short sleeps give the other thread time to
 * block, so the checks after them show that it is really held back; the joins then show that it
 * was let go. The event is manual reset, and the lock is tested in both of its modes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "uilib/base/event.h"
#include "uilib/base/lock.h"

namespace {

using namespace std::chrono_literals;

TEST(CxEventTest, SetWakesAWaiterOnAnotherThreadAndStaysSet) {
  CxEvent event(false);
  // 99 stands for no answer yet; it changes only when Wait returns.
  std::atomic<uint32_t> result{99};
  std::thread waiter([&] { result = event.Wait(CxEvent::kInfinite); });
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(result, 99u);
  event.Set();
  waiter.join();
  EXPECT_EQ(result, CxEvent::kSignaled);
  EXPECT_EQ(event.Wait(0), CxEvent::kSignaled);  // manual reset: still set
  event.Reset();
  EXPECT_EQ(event.Wait(20), CxEvent::kTimeout);
  event.Close();
}

TEST(CxEventTest, InitialStateAndSetWakesEveryWaiter) {
  CxEvent on(true);
  EXPECT_EQ(on.Wait(0), CxEvent::kSignaled);
  on.Close();

  CxEvent event(false);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      // The limit of ten seconds turns a missed wake-up into a wrong count instead of a test that
      // hangs.
      if (event.Wait(10000) == CxEvent::kSignaled) ++woken;
    });
  }
  std::this_thread::sleep_for(30ms);
  event.Set();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, 4);
  event.Close();
}

TEST(CxEventTest, ClosedEventDoesNothingAndReportsSignaled) {
  CxEvent event(false);
  event.Close();
  event.Set();
  event.Reset();
  // An endless wait on purpose: if a closed event could still block, this would not return.
  EXPECT_EQ(event.Wait(CxEvent::kInfinite), CxEvent::kSignaled);
  event.Close();
}

TEST(CxLockTest, IsRecursiveAndExcludesOtherThreads) {
  for (bool useMutex : {false, true}) {
    CxLock lock(useMutex);
    lock.Lock();
    {
      CxAutoLock again(&lock);  // the owner may take it again
    }
    std::atomic<bool> entered{false};
    std::thread other([&] {
      CxAutoLock guard(&lock);
      entered = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(entered);
    // One Unlock is enough, because the inner guard gave back its own level when its block ended.
    // The return value tells the modes apart: 1 with the mutex, 0 without.
    EXPECT_EQ(lock.Unlock(), useMutex ? 1 : 0);
    other.join();
    EXPECT_TRUE(entered);
  }
}

TEST(CxLockTest, GuardsACounterAcrossThreads) {
  CxLock lock(false);
  long counter = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        CxAutoLock guard(&lock);
        ++counter;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  // 4 threads times 10000 rounds. The counter is a plain long, so increments that overlapped could
  // be lost and the sum would fall short.
  EXPECT_EQ(counter, 40000);
}

}  // namespace

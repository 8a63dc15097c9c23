/*
 * Exercises the thread bus at its lowest level: subscribing to a topic, dispatching argument
 * packs, and moving work to registered threads. Subscribe returns a function that removes the
 * listener, and a listener belongs to the thread that subscribed it. Tests that need another
 * thread therefore post both the subscription and the dispatch to it, and use events to wait for
 * the result. Threads are added to the bus before they start and are stopped before the test's
 * locals go away.
 */
#include "uilib/base/bus_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "uilib/base/bus_thread.h"
#include "uilib/base/event.h"

namespace {

// Delivers one call without arguments on the calling thread.
void DispatchEmpty(CxSBus& bus, const std::string& topic) {
  // Even a call without arguments needs a pack, here one holding an empty tuple.
  bus.Dispatch<>(topic, std::make_shared<ClsParam<std::tuple<>>>(), nullptr);
}

BusListener Count(int* calls) {
  return [calls](void*, void*, const StBusParam&) { ++*calls; };
}

TEST(BusCoreTest, EveryListenerOfTheTopicRunsOncePerCall) {
  CxSBus bus;
  int a = 0, b = 0, other = 0;
  auto removeA = bus.Subscribe("t", Count(&a));
  auto removeB = bus.Subscribe("t", Count(&b));
  auto removeOther = bus.Subscribe("u", Count(&other));
  DispatchEmpty(bus, "t");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(other, 0);
  removeA();
  removeA();  // a second removal changes nothing
  DispatchEmpty(bus, "t");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  removeB();
  removeOther();
}

TEST(BusCoreTest, ParamCarriesTheKeyAndTheArgumentTypes) {
  CxSBus bus;
  StBusParam seen;
  int value = 0;
  auto remove = bus.Subscribe("t", [&](void* pack, void*, const StBusParam& param) {
    seen = param;
    // The untyped pointer goes back to ClsParamBase before the downcast. The tuple types named
    // here must equal those of the Dispatch call, as static_cast checks nothing.
    value = std::get<1>(
        static_cast<ClsParam<std::tuple<char, int>>*>(static_cast<ClsParamBase*>(pack))->args);
  });
  bus.Dispatch<char, int>("t", std::make_shared<ClsParam<std::tuple<char, int>>>('x', 42), nullptr);
  EXPECT_EQ(seen.key, "t");
  ASSERT_EQ(seen.types.size(), 2u);
  EXPECT_EQ(seen.types[0].size, 1);
  EXPECT_EQ(seen.types[1].name, typeid(int).name());
  EXPECT_EQ(value, 42);
  remove();
}

// Every way a listener can remove another during the same call: the removed one never runs,
// also when a new subscription keeps the table's size unchanged.
TEST(BusCoreTest, ListenerRemovedDuringACallIsNotCalled) {
  for (bool resubscribe : {false, true}) {
    CxSBus bus;
    int calls[2] = {0, 0};
    int added = 0;
    // The removers live outside the listeners so that each can remove the other; both are filled
    // before the dispatch.
    std::function<void()> removes[2];
    std::function<void()> removeAdded;
    for (int i = 0; i < 2; ++i) {
      removes[i] = bus.Subscribe("t", [&, i](void*, void*, const StBusParam&) {
        ++calls[i];
        removes[1 - i]();
        // One listener removed and one added leaves the table at 2 - 1 + 1 = 2 entries, so a size
        // check alone would miss the change.
        if (resubscribe) removeAdded = bus.Subscribe("t", Count(&added));
      });
    }
    DispatchEmpty(bus, "t");
    // Whichever listener runs first removes the other, so the sum is 1 in either order.
    EXPECT_EQ(calls[0] + calls[1], 1) << "resubscribe " << resubscribe;
    EXPECT_EQ(added, 0) << "a listener added during a call waits for the next";
    removes[0]();
    removes[1]();
    if (removeAdded) removeAdded();
  }
}

TEST(BusCoreTest, ListenersAreInvisibleToOtherThreads) {
  CxSBus bus;
  int calls = 0;
  auto remove = bus.Subscribe("t", Count(&calls));
  std::thread other([&] { DispatchEmpty(bus, "t"); });
  other.join();
  EXPECT_EQ(calls, 0);
  remove();
}

TEST(BusCoreTest, RemovalFromAnotherThreadRunsOnTheBusThread) {
  CxSBus bus;
  CxSbThread thread;
  bus.AddThread(&thread);
  thread.Start();
  int calls = 0;
  CxEvent subscribed(false);
  std::function<void()> remove;
  // Subscribing on the bus thread makes the listener its own. Waiting for the event also ensures
  // that remove is assigned before the test thread calls it.
  bus.PostToThread(thread.GetThreadId(), [&] {
    remove = bus.Subscribe("t", Count(&calls));
    subscribed.Set();
  });
  ASSERT_EQ(subscribed.Wait(5000), CxEvent::kSignaled);
  remove();  // from the test thread: carried over to the bus thread and waited for
  CxEvent dispatched(false);
  bus.PostToThread(thread.GetThreadId(), [&] {
    DispatchEmpty(bus, "t");
    dispatched.Set();
  });
  ASSERT_EQ(dispatched.Wait(5000), CxEvent::kSignaled);
  EXPECT_EQ(calls, 0);
  // Stops the thread while the locals its tasks captured by reference still exist.
  bus.StopAllThreads();
  EXPECT_FALSE(bus.PostToThread(thread.GetThreadId(), [] {}));
}

TEST(BusCoreTest, BroadcastReachesEveryBusThread) {
  CxSBus bus;
  CxSbThread first, second;
  bus.AddThread(&first);
  bus.AddThread(&second);
  first.Start();
  second.Start();
  // Both threads increment this, so it is atomic; just one of them can see the value 2 and set the
  // event.
  std::atomic<int> runs{0};
  CxEvent done(false);
  bus.Broadcast([&] {
    if (++runs == 2) done.Set();
  });
  ASSERT_EQ(done.Wait(5000), CxEvent::kSignaled);
  second.Stop();  // leaves the list through its exit callback
  EXPECT_FALSE(bus.PostToThread(second.GetThreadId(), [] {}));
  EXPECT_TRUE(bus.PostToThread(first.GetThreadId(), [] {}));
  bus.StopAllThreads();
}

}  // namespace

/*
 * Tests events raised by controls and delivered to connected handlers. BusConnect stores one
 * handler per control and event; BusEmit queues a call under that key, and a global timer task on
 * the UI thread drains the queue, except in a modal window, where delivery happens at once. The
 * fixture registers the test thread as a UI thread and collects the reports about arguments that
 * do not fit. A test emits, calls Deliver to run the loop, and then checks what the handlers saw.
 */
#include "uilib/base/bus_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/uilib/base/test_controls.h"
#include "tests/uilib/base/ui_loop.h"
#include "uilib/base/global_timer.h"
#include "uilib/base/process_state.h"

namespace {

using uitest::OtherControl;
using uitest::TestControl;

// Two ints take 8 bytes, as much as a pointer on a 64-bit build, yet a handler that takes a
// control must refuse it.
struct Point {
  int x;
  int y;
};

class BusRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::BecomeUiThread();
    SetBusArgMismatchReporter([this](const std::string& text, const std::string& caption) {
      mismatches_.push_back(text);
      captions_.push_back(caption);
    });
  }
  void TearDown() override {
    // The reporter captured this fixture, so it has to go before the fixture does.
    SetBusArgMismatchReporter(nullptr);
    // Runs the loop until the drain timer and the global tasks are gone, so that nothing queued
    // here reaches the next test.
    uitest::PumpUntil([] { return IsGlobalTimerFree(-6, 0) && g_globalTasks.empty(); });
  }

  // Runs the loop until the drain task has gone.
  static bool Deliver() {
    // Both conditions count: the queue can already be empty while the drain task still exists.
    return uitest::PumpUntil(
        [] { return BusRegistry().Pending().empty() && IsGlobalTimerFree(-6, 0); });
  }

  std::vector<std::string> mismatches_;
  std::vector<std::string> captions_;
};

TEST_F(BusRegistryTest, EmitIsQueuedAndDeliveredOnTheUiThread) {
  TestControl button;
  int calls = 0;
  DWORD calledOn = 0;
  BusConnect(&button, "id/lbutton/up/s", [&] {
    ++calls;
    calledOn = GetCurrentThreadId();
  });
  EXPECT_TRUE(BusIsConnected(&button, "id/lbutton/up/s"));
  EXPECT_TRUE(BusEmit(&button, "id/lbutton/up/s"));
  EXPECT_EQ(calls, 0);
  // The emit has started the drain timer, though the handler waits until the loop runs.
  EXPECT_FALSE(IsGlobalTimerStopped(-6, 0));
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledOn, GetCurrentThreadId());
}

TEST_F(BusRegistryTest, RepeatedEmitsOfOneKeyDeliverOnceAndKeysKeepTheirOrder) {
  TestControl a, b;
  std::vector<std::string> order;
  BusConnect(&a, "x", [&] { order.push_back("a/x"); });
  BusConnect(&a, "y", [&] { order.push_back("a/y"); });
  BusConnect(&b, "x", [&] { order.push_back("b/x"); });
  // The queue grows to a/x, b/x, a/y. The last emit takes out the old a/x and appends a new one,
  // which leaves b/x, a/y, a/x.
  BusEmit(&a, "x");
  BusEmit(&b, "x");
  BusEmit(&a, "y");
  BusEmit(&a, "x");  // replaces the first, so it now comes last
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(order, (std::vector<std::string>{"b/x", "a/y", "a/x"}));
}

TEST_F(BusRegistryTest, EmitInAModalWindowDeliversBeforeReturning) {
  CxModalState core;
  // Modal state switches BusEmit from queueing to calling the handler directly, so no loop has to
  // run before the count is checked.
  core.SetModal(true);
  TestControl button(nullptr, &core);
  int calls = 0;
  BusConnect(&button, "id/lbutton/up/s", [&] { ++calls; });
  EXPECT_TRUE(BusEmit(&button, "id/lbutton/up/s"));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(BusRegistry().Pending().empty());
}

TEST_F(BusRegistryTest, ConnectingAgainReplacesTheHandlerAndItsKind) {
  TestControl button;
  int first = 0, second = 0;
  BusConnect<TestControl>(&button, "e", [&](TestControl*) { ++first; });
  BusConnect(&button, "e", [&] { ++second; });
  // Had the first handler's parameter type survived the reconnect, this call would be reported as
  // a mismatch, hence the check that mismatches_ is empty.
  BusEmit(&button, "e");  // no arguments: fits the later handler only
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(mismatches_.empty());
}

TEST_F(BusRegistryTest, DisconnectStopsTheEventAndDropsItsQueuedCall) {
  TestControl button;
  int calls = 0;
  BusConnect(&button, "e", [&] { ++calls; });
  EXPECT_TRUE(BusEmit(&button, "e"));
  // The call is already queued at this point, so disconnecting must remove it from the queue as
  // well as forget the handler.
  BusDisconnect(&button, "e");
  EXPECT_FALSE(BusIsConnected(&button, "e"));
  EXPECT_FALSE(BusEmit(&button, "e"));
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(calls, 0);
  TestControl silent;
  EXPECT_FALSE(BusEmit(&silent, "e"));
  EXPECT_FALSE(BusIsAnyConnected(&silent, {"e", "f"}));
}

TEST_F(BusRegistryTest, ControlDestroyedDuringTheDrainGetsNoLaterCall) {
  // On the heap so that a handler can delete it in the middle of the drain.
  auto* victim = new TestControl;
  TestControl killer;
  int victimCalls = 0;
  BusConnect(&killer, "e", [&] { delete victim; });
  BusConnect(victim, "e", [&] { ++victimCalls; });
  // The killer is queued first, so victim is gone while its own call still waits. That call must
  // be dropped, because its control no longer exists.
  BusEmit(&killer, "e");
  BusEmit(victim, "e");
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(victimCalls, 0);
}

TEST_F(BusRegistryTest, HandlerRaisingAnotherEventIsServedInTheSameDrain) {
  TestControl a, b;
  std::vector<std::string> order;
  BusConnect(&a, "e", [&] {
    order.push_back("a");
    // Emitting from inside a handler changes the queue while it is being drained; the new call
    // runs after the current one.
    BusEmit(&b, "e");
  });
  BusConnect(&b, "e", [&] { order.push_back("b"); });
  BusEmit(&a, "e");
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

// Handlers touch windows and run with the registry lock held, so only the UI thread may raise:
// an emit from any other thread is refused, never reported as delivered, and queues nothing.
TEST_F(BusRegistryTest, EmitFromAnotherThreadIsRefusedAndQueuesNothing) {
  TestControl button;
  std::atomic<int> calls{0};
  BusConnect(&button, "e", [&] { ++calls; });
  // Counts acceptances over 4 threads with 200 queued and 1 immediate emit each, so 804 attempts
  // must add up to 0.
  std::atomic<int> accepted{0};
  std::vector<std::thread> emitters;
  for (int t = 0; t < 4; ++t) {
    emitters.emplace_back([&] {
      for (int i = 0; i < 200; ++i) accepted += BusEmit(&button, "e") ? 1 : 0;
      accepted += BusEmitNow(&button, "e") ? 1 : 0;
    });
  }
  for (auto& emitter : emitters) emitter.join();
  EXPECT_EQ(accepted, 0);
  EXPECT_TRUE(BusRegistry().Pending().empty());
  // Gives a call that was queued by mistake time to show up in the count.
  uitest::PumpFor(50);
  EXPECT_EQ(calls, 0);
  // The UI thread still raises as before.
  EXPECT_TRUE(BusEmit(&button, "e"));
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(calls, 1);
}

// A worker that connects before the UI thread must not become the thread that delivers: the
// UI thread's later events would be queued for a thread that never drains them. The worker's
// own handler can never be called, so raising it is refused.
TEST_F(BusRegistryTest, DeliveryStaysOnTheUiThreadWhenAWorkerConnectsFirst) {
  // Created on the test thread but connected on the worker; the connecting thread is the one that
  // decides where its events may be delivered.
  TestControl early;
  int earlyCalls = 0;
  std::thread worker([&] {
    BusConnect(&early, "e", [&] { ++earlyCalls; });
    EXPECT_FALSE(BusEmit(&early, "e"));  // not a UI thread
  });
  worker.join();

  TestControl button;
  int calls = 0;
  DWORD calledOn = 0;
  BusConnect(&button, "e", [&] {
    ++calls;
    calledOn = GetCurrentThreadId();
  });
  // The worker connected first, yet the home thread is the UI thread, the one whose loop drains
  // the queue.
  EXPECT_EQ(BusRegistry().HomeThread(), GetCurrentThreadId());
  EXPECT_TRUE(BusEmit(&button, "e"));
  EXPECT_FALSE(BusEmit(&early, "e"));  // its listener lives on the worker
  EXPECT_FALSE(BusEmitNow(&early, "e"));
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledOn, GetCurrentThreadId());
  EXPECT_EQ(earlyCalls, 0);

  // Once the home thread is known, other threads cannot connect.
  TestControl late;
  // The connect is dropped without an error, so BusIsConnected is how the caller finds out.
  std::thread another([&] { BusConnect(&late, "e", [] {}); });
  another.join();
  EXPECT_FALSE(BusIsConnected(&late, "e"));
}

// A window attaches its controls, which connect, before it registers its thread as a UI thread.
TEST(BusRegistryEarlyTest, ConnectBeforeTheThreadIsRegisteredIsDeliveredAfterwards) {
  TestControl button;
  int calls = 0;
  BusConnect(&button, "e", [&] { ++calls; });
  uitest::BecomeUiThread();
  EXPECT_TRUE(BusEmit(&button, "e"));
  EXPECT_EQ(BusRegistry().HomeThread(), GetCurrentThreadId());
  EXPECT_TRUE(uitest::PumpUntil([&] { return calls == 1; }));
  // No TearDown does this here, so the test itself waits for the drain task to go.
  uitest::PumpUntil([] { return IsGlobalTimerFree(-6, 0) && g_globalTasks.empty(); });
}

// A thread that is not a UI thread can never raise, whatever ran before.
TEST(BusRegistryNoUiThreadTest, EmitsAreRefusedOffTheUiThreads) {
  std::thread worker([] {
    TestControl button;
    BusConnect(&button, "e", [] {});
    EXPECT_FALSE(BusEmit(&button, "e"));
    EXPECT_FALSE(BusEmitNow(&button, "e"));
    // Connecting does not make a worker the home thread.
    EXPECT_NE(BusRegistry().HomeThread(), GetCurrentThreadId());
  });
  worker.join();
  EXPECT_TRUE(BusRegistry().Pending().empty());
}

TEST_F(BusRegistryTest, DropWindowForgetsOnlyThatWindowsControls) {
  // Made-up handles that serve to tell the two windows apart.
  HWND closing = reinterpret_cast<HWND>(0x1001);
  HWND staying = reinterpret_cast<HWND>(0x1002);
  TestControl a(closing), b(closing), c(staying);
  std::vector<std::string> delivered;
  for (auto [control, name] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}}) {
    // Each handler keeps its own copy of the name, as it runs after the loop variables are gone.
    BusConnect(control, "e", [&delivered, name = std::string(name)] { delivered.push_back(name); });
    BusEmit(control, "e");
  }
  // The calls of a and b are already queued, so dropping the window must clear those along with
  // the connections; only c is delivered.
  BusDropWindow(closing);
  EXPECT_FALSE(BusIsConnected(&a, "e"));
  EXPECT_FALSE(BusIsConnected(&b, "e"));
  EXPECT_TRUE(BusIsConnected(&c, "e"));
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(delivered, std::vector<std::string>{"c"});
}

TEST_F(BusRegistryTest, ControlHandlerReceivesTheRaisingControl) {
  OtherControl button;
  TestControl* received = nullptr;
  BusConnect<TestControl>(&button, "id/lbutton/up/s", [&](TestControl* c) { received = c; });
  // The argument is an OtherControl pointer while the handler takes a TestControl pointer. The
  // call still goes through, since types of equal size match even when their names differ.
  BusEmit(&button, "id/lbutton/up/s", &button);
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(received, &button);
  EXPECT_TRUE(mismatches_.empty());
}

// Handlers taking a control refuse calls whose arguments do not fit, with the message naming
// the key; handlers without arguments take every form.
TEST_F(BusRegistryTest, ArgumentMismatchIsReportedInsteadOfCalling) {
  struct Case {
    const char* name;
    std::function<void(TestControl*)> emit;
  };
  // The typed handler expects one control pointer; the cases give it too few arguments, too many,
  // and one of the wrong kind.
  const Case cases[] = {
      {"no arguments", [](TestControl* c) { BusEmit(c, "e"); }},
      {"control and point",
       [](TestControl* c) {
         BusEmit(c, "e", c, Point{1, 2});
       }},
      {"pointer-sized value",
       [](TestControl* c) {
         BusEmit(c, "e", Point{1, 2});
       }},
  };
  for (const Case& test : cases) {
    mismatches_.clear();
    TestControl button;
    int typed = 0;
    BusConnect<TestControl>(&button, "e", [&](TestControl*) { ++typed; });
    test.emit(&button);
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(typed, 0) << test.name;
    ASSERT_EQ(mismatches_.size(), 1u) << test.name;
    EXPECT_EQ(mismatches_[0],
              "调用与监听参数不匹配请检查参数信息\r\nEvent:[" + MakeBusKey(&button, "e") + "]");
    EXPECT_EQ(captions_[0], "总线消息错误");

    int plain = 0;
    // Replaces the typed handler under the same key, so the same emit that was just refused now
    // gets through.
    BusConnect(&button, "e", [&] { ++plain; });
    test.emit(&button);
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(plain, 1) << test.name;
  }
}

TEST_F(BusRegistryTest, ArgumentTypesMatchByNameOrSize) {
  // Counts must agree first, then each pair needs the same name or the same size. Control and
  // derived differ in name but are both 8 bytes, so they match; control and point differ in name
  // and in size, 8 against 4, so they don't.
  const StBusArgType control("P10TestControl", 8), derived("P12OtherControl", 8),
      point("5Point", 4);
  EXPECT_TRUE(BusArgTypesMatch({}, {}));
  EXPECT_TRUE(BusArgTypesMatch({control}, {derived}));
  EXPECT_FALSE(BusArgTypesMatch({control}, {point}));
  EXPECT_FALSE(BusArgTypesMatch({control}, {}));
  EXPECT_FALSE(BusArgTypesMatch({control}, {control, point}));
}

TEST_F(BusRegistryTest, KeysAreTheSignedAddressAndTheEvent) {
  EXPECT_EQ(MakeBusKey(1234L, "id/mouse/enter/s"), "1234/id/mouse/enter/s");
  // The address is printed as a signed 64-bit decimal, so one with the top bit set turns negative:
  // -9223372036854775808 + 16 = -9223372036854775792.
  EXPECT_EQ(MakeBusKey(static_cast<long>(0x8000000000000010ULL), "e"), "-9223372036854775792/e");
}

}  // namespace

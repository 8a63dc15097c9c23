// The OLE guard initialises once and uninitialises only what it initialised.

#include "uilib/richedit/ole_init_guard.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/com/ole_init.h"

namespace {

// The guard takes bare function addresses, so the two fakes share their state through these
// globals, and each case resets them before building its guard.
int initCalls = 0;
int uninitCalls = 0;
HRESULT answer = S_OK;

HRESULT CountingInit(void*) {
  ++initCalls;
  return answer;
}
void CountingUninit() { ++uninitCalls; }

TEST(OleInitGuard, InitialisesOnceAndUninitialisesOnlyAfterSuccess) {
  struct Case {
    HRESULT answer;
    int uninits;
  } cases[] = {{S_OK, 1}, {S_FALSE, 0}, {static_cast<HRESULT>(0x80010106u), 0}};
  for (const Case& c : cases) {
    initCalls = 0;
    uninitCalls = 0;
    answer = c.answer;
    {
      OleInitGuard guard(&CountingInit, &CountingUninit);
      // S_FALSE is also what the guard reports before the first Ensure, so in the S_FALSE case
      // only the call count shows that init ran.
      EXPECT_EQ(guard.GetResult(), S_FALSE);
      guard.Ensure();
      guard.Ensure();
      EXPECT_EQ(initCalls, 1);
      EXPECT_EQ(guard.GetResult(), c.answer);
    }
    // Read after the inner block closes, because the guard's destructor has to run first.
    EXPECT_EQ(uninitCalls, c.uninits);
  }
}

TEST(OleInitGuard, OleInitialisesOncePerThread) {
  std::vector<HRESULT> results;
  std::thread([&] {  // a thread of its own: no earlier test initialised it
    results.push_back(OleInitialize(nullptr));
    results.push_back(OleInitialize(nullptr));
    // Both successful calls are balanced, S_FALSE included, so the next OleInitialize starts
    // afresh with S_OK.
    OleUninitialize();
    OleUninitialize();
    results.push_back(OleInitialize(nullptr));
    OleUninitialize();
  })
      .join();
  EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_FALSE, S_OK}));
}

}  // namespace

/*
 * Drives a ShareWatchdog against a fake session and clock, checking when unacknowledged messages
 * are resent, when silence ends the wait and how its thread stops. The first four tests call
 * RunPass on the test thread, so fake time alone decides the outcome. The last three call Start
 * and so depend on real time as well. The session's hooks feed the watchdog its state and record
 * what it does.
 */
#include "app/engine/share_watchdog.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/engine/engine_fakes.h"

namespace {

using enginetest::FakeClock;
using std::chrono::milliseconds;

// The state a watchdog reads, as the session controller would hold it.
struct FakeSession {
  // Atomic because a started watchdog calls the hooks from its own thread while the test reads or
  // writes these values.
  std::atomic<bool> open{true};
  std::atomic<bool> ice_up{false};
  FakeClock clock;
  // Initialised from the clock, which must therefore be declared first. Silence starts at zero and
  // grows as the clock advances.
  EngineClock::TimePoint last_received = clock.Now();
  // Guards last_received and resent.
  std::mutex mutex;
  std::vector<std::string> resent;
  std::atomic<int> give_ups{0};

  // The hooks capture this, so the session has to outlive the watchdog; the tests declare it first
  // for that reason.
  ShareWatchdog::Hooks Hooks() {
    ShareWatchdog::Hooks hooks;
    hooks.session_open = [this] { return open.load(); };
    hooks.ice_up = [this] { return ice_up.load(); };
    hooks.last_received = [this] {
      std::lock_guard<std::mutex> lock(mutex);
      return last_received;
    };
    hooks.resend = [this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex);
      resent.push_back(text);
    };
    hooks.give_up = [this] { ++give_ups; };
    return hooks;
  }
  // Returns a copy taken under the lock, so the caller can walk it while the thread may still
  // append.
  std::vector<std::string> Resent() {
    std::lock_guard<std::mutex> lock(mutex);
    return resent;
  }
};

PendingMessage Message(const std::string& id) { return {id, "text " + id, 0}; }

// Steps the watchdog 200 ms at a time up to `until` (since the last message), recording at
// which moment each resend happened.
std::vector<std::pair<int, std::string>> StepUntil(ShareWatchdog& watchdog, FakeSession& session,
                                                   int until_ms, ShareWatchdog::Pass* last) {
  std::vector<std::pair<int, std::string>> timeline;
  // Time counts from zero on each call, not from the last message, so a second call continues the
  // clock but restarts the timeline.
  for (int at = 200; at <= until_ms; at += 200) {
    session.clock.Advance(milliseconds(200));
    // Entries past this count were added by the coming pass and get its time.
    size_t before = session.Resent().size();
    *last = watchdog.RunPass();
    auto resent = session.Resent();
    for (size_t i = before; i < resent.size(); ++i) timeline.emplace_back(at, resent[i]);
    if (*last == ShareWatchdog::Pass::kEnd) break;
  }
  return timeline;
}

TEST(ShareWatchdogTest, ResendsOldestUnackedThreeTimesFromTwoSecondsThenTakesTheNext) {
  FakeSession session;
  SentMessageList sent;
  sent.Append(Message("rq"));
  sent.Append(Message("offer"));
  ShareWatchdog watchdog(session.clock, sent, session.Hooks(), /*retry=*/false);
  ShareWatchdog::Pass last;
  // Seventeen passes: the one at 3400 resends nothing and drops the offer, just as 2600 did for
  // the request.
  auto timeline = StepUntil(watchdog, session, 3400, &last);

  std::vector<std::pair<int, std::string>> expected = {
      {2000, "text rq"},
      {2200, "text rq"},
      {2400, "text rq"},
      // 2600: the request is dropped after its third resend; the offer follows.
      {2800, "text offer"},
      {3000, "text offer"},
      {3200, "text offer"}};
  EXPECT_EQ(timeline, expected);
  EXPECT_EQ(sent.size(), 0u);
  // An empty list does not end the watchdog.
  EXPECT_EQ(last, ShareWatchdog::Pass::kGoOn);
}

TEST(ShareWatchdogTest, AnyMessageFromTheDeviceResetsTheSilence) {
  FakeSession session;
  SentMessageList sent;
  sent.Append(Message("rq"));
  ShareWatchdog watchdog(session.clock, sent, session.Hooks(), false);
  ShareWatchdog::Pass last;
  StepUntil(watchdog, session, 1800, &last);
  {
    // Moves the start of the silence to 1800 ms. Without it the next call would run on to 3600 ms
    // of silence, well past the first resend at 2000.
    std::lock_guard<std::mutex> lock(session.mutex);
    session.last_received = session.clock.Now();
  }
  auto timeline = StepUntil(watchdog, session, 1800, &last);
  EXPECT_TRUE(timeline.empty());
  EXPECT_EQ(sent.size(), 1u);
}

TEST(ShareWatchdogTest, GivesUpAFirstRequestAfterSixteenSecondsAndARetryQuietly) {
  struct Case {
    bool retry;
    int give_ups;
  };
  for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.retry ? "retry" : "first request");
    FakeSession session;
    SentMessageList sent;
    ShareWatchdog watchdog(session.clock, sent, session.Hooks(), c.retry);
    ShareWatchdog::Pass last;
    // 15.8 s already exceeds 15 s but holds only 15 whole seconds, so the watchdog must still go
    // on.
    StepUntil(watchdog, session, 15800, &last);
    EXPECT_EQ(last, ShareWatchdog::Pass::kGoOn);
    EXPECT_EQ(session.give_ups, 0);
    StepUntil(watchdog, session, 200, &last);  // 16.0 s: more than 15 whole seconds
    EXPECT_EQ(last, ShareWatchdog::Pass::kEnd);
    // Both cases end on the same pass; only the first request calls the give_up hook.
    EXPECT_EQ(session.give_ups, c.give_ups);
  }
}

TEST(ShareWatchdogTest, EndsOnceIceIsUpWithoutResending) {
  FakeSession session;
  SentMessageList sent;
  sent.Append(Message("candidate"));
  // Five seconds of silence would make the candidate due for a resend, so only ice_up can hold it
  // back.
  session.clock.Advance(std::chrono::seconds(5));
  session.ice_up = true;
  ShareWatchdog watchdog(session.clock, sent, session.Hooks(), false);
  EXPECT_EQ(watchdog.RunPass(), ShareWatchdog::Pass::kEnd);
  EXPECT_TRUE(session.Resent().empty());
  // Unacknowledged messages stay for their late acknowledgement.
  EXPECT_EQ(sent.size(), 1u);
}

TEST(ShareWatchdogTest, ThreadEndsByItselfWhenTheSessionCloses) {
  FakeSession session;
  SentMessageList sent;
  ShareWatchdog watchdog(session.clock, sent, session.Hooks(), false);
  watchdog.Start();
  session.open = false;
  auto started = std::chrono::steady_clock::now();
  watchdog.Stop();
  // Measured on the real clock, since the fake one never moves here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(session.give_ups, 0);
}

TEST(ShareWatchdogTest, ThreadGivesUpOnItsOwnPassAfterLongSilence) {
  FakeSession session;
  SentMessageList sent;
  // Advanced after last_received was set, so the thread finds 16 s of silence on its first pass.
  session.clock.Advance(std::chrono::seconds(16));
  ShareWatchdog watchdog(session.clock, sent, session.Hooks(), false);
  watchdog.Start();
  // Polls for at most about 5 s of real time and leaves as soon as the hook has run.
  for (int i = 0; i < 100 && session.give_ups == 0; ++i)
    std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(session.give_ups, 1);
}

TEST(ShareWatchdogTest, StopEndsARunningThreadPromptlyWithNoFurtherPass) {
  FakeSession session;
  SentMessageList sent;
  sent.Append(Message("rq"));
  // Three seconds of silence makes "rq" due, so a single pass would resend it and the empty list
  // shows that none ran.
  session.clock.Advance(std::chrono::seconds(3));
  ShareWatchdog watchdog(session.clock, sent, session.Hooks(), false);
  watchdog.Start();
  watchdog.Stop();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_TRUE(session.Resent().empty());
}

}  // namespace

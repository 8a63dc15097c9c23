/*
 * Checks the life of a CxThread: created suspended, started, asked to stop, joined, restarted, or
 * deleting itself after its body. The bodies run on the worker thread and publish their progress
 * in atomics, which the test thread polls through WaitFor. What goes on inside Join and the
 * destructor is read from the trace words that DebugCapture collects. Most bodies loop until told
 * to end, so a test has to release them before it joins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "debug_capture.h"
#include "uilib/base/thread.h"

namespace {

using namespace std::chrono_literals;

// A body that runs until asked to stop, recording where it ran.
class LoopThread : public CxThread {
 public:
  void Run() override {
    // Stored before runs is raised, so a test that has seen the new count can rely on the id.
    runThreadId = GetCurrentThreadId();
    ++runs;
    while (!IsStopRequested()) std::this_thread::sleep_for(1ms);
  }
  std::atomic<DWORD> runThreadId{0};
  std::atomic<int> runs{0};
};

class ThrowingThread : public CxThread {
 public:
  void Run() override { throw UiLib::Exception("body failed"); }
};

// Deletes itself after its body; the destructor reports that it ran.
class SelfDeletingThread : public CxThread {
 public:
  // The flag belongs to the test and must outlive the thread object, so the test waits for it
  // before returning.
  explicit SelfDeletingThread(std::atomic<bool>* destroyed) : destroyed_(destroyed) {
    SetDeleteAfterRun(true);
  }
  ~SelfDeletingThread() override { *destroyed_ = true; }
  void Run() override {}

 private:
  std::atomic<bool>* destroyed_;
};

// The trace words, without the dashed line that leads each one.
std::vector<std::string> TraceWords(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  const std::string lead = std::string(31, '-') + "\r\n";
  for (const std::string& line : lines) {
    // Lines without the lead are not trace words. The length check leaves room for the two
    // line-end characters cut off below and keeps the subtraction from wrapping.
    if (line.rfind(lead, 0) != 0 || line.size() < lead.size() + 2) continue;
    words.push_back(line.substr(lead.size(), line.size() - lead.size() - 2));
  }
  return words;
}

// Waits for at least 5 seconds before giving up, since each of the 5000 sleeps lasts 1 ms or more.
// The condition is tried once more at the end, so a change during the last sleep still counts.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 5000 && !condition(); ++i) std::this_thread::sleep_for(1ms);
  return condition();
}

TEST(CxThreadTest, StartRunsTheBodyOnItsOwnThreadAndJoinWaitsForIt) {
  LoopThread thread;
  EXPECT_NE(thread.GetThreadId(), 0u);
  EXPECT_NE(thread.GetThreadId(), GetCurrentThreadId());
  // Gives a body that was wrongly started time to show itself.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(thread.runs, 0);  // created suspended
  thread.Start();
  thread.Start();  // a second start does nothing
  ASSERT_TRUE(WaitFor([&] { return thread.runs == 1; }));
  // The id known before the start is the one the body then runs under.
  EXPECT_EQ(thread.runThreadId.load(), thread.GetThreadId());
  // This body ends only on request, so a Join without the stop would never return.
  thread.SignalStop(true);
  EXPECT_EQ(thread.Join(), &thread);
  EXPECT_EQ(thread.runs, 1);
}

TEST(CxThreadTest, JoinOfANeverStartedThreadReturnsAtOnce) {
  DebugCapture capture;
  {
    // The inner block destroys the thread before the trace is read. The destructor joins too,
    // which is where the second "already joined" comes from.
    LoopThread thread;
    thread.Join();
    thread.Join();
    EXPECT_EQ(thread.runs, 0);
  }
  const std::vector<std::string> words = TraceWords(capture.Lines());
  const std::vector<std::string> expected = {"created",        "joining",    "joined",
                                             "already joined", "destroying", "already joined",
                                             "destroyed"};
  EXPECT_EQ(words, expected);
}

TEST(CxThreadTest, StopRequestDuringJoinWakesTheWaiterWhichWaitsAgain) {
  DebugCapture capture;
  // Ends only after a second request, so the first wake-up finds it still running.
  class TwoStepThread : public CxThread {
   public:
    void Run() override {
      while (!IsStopRequested()) std::this_thread::sleep_for(1ms);
      stage = 1;
      while (!release) std::this_thread::sleep_for(1ms);
    }
    std::atomic<int> stage{0};
    std::atomic<bool> release{false};
  } thread;
  thread.Start();
  // Join blocks, so it gets a thread of its own while this one plays the part of the stopper.
  std::thread joiner([&] { thread.Join(); });
  // Time for the joiner to be waiting already when the stop request arrives.
  std::this_thread::sleep_for(50ms);
  thread.SignalStop(true);
  ASSERT_TRUE(WaitFor([&] { return thread.stage == 1; }));
  // Keeps the body alive a little longer, so that the woken joiner looks, finds it still running
  // and waits again.
  std::this_thread::sleep_for(20ms);
  thread.release = true;
  joiner.join();
  const std::vector<std::string> words = TraceWords(capture.Lines());
  const auto checks = std::count(words.begin(), words.end(), "checking");
  EXPECT_GE(checks, 2);  // woken by the stop request, then by the end of the body
  EXPECT_NE(std::find(words.begin(), words.end(), "joined"), words.end());
}

TEST(CxThreadTest, ExceptionFromTheBodyEndsItQuietly) {
  DebugCapture capture;
  ThrowingThread thread;
  thread.Start();
  thread.Join();
  const std::vector<std::string> words = TraceWords(capture.Lines());
  EXPECT_NE(std::find(words.begin(), words.end(), "started"), words.end());
  // The exception leaves the body before the trace word of a normal end is written.
  EXPECT_EQ(std::find(words.begin(), words.end(), "stopped"), words.end());
}

TEST(CxThreadTest, SelfDeletingThreadDeletesItselfAndCannotBeJoined) {
  std::atomic<bool> destroyed{false};
  // Made with new because the thread deletes itself. Join is tried before the start, since the
  // pointer may be dangling as soon as Start has been called.
  auto* thread = new SelfDeletingThread(&destroyed);
  try {
    thread->Join();
    FAIL() << "join did not throw";
  } catch (const UiLib::Exception& e) {
    EXPECT_STREQ(e.What(), "attempt to join() with deleteAfterRun thread");
  }
  thread->Start();
  EXPECT_TRUE(WaitFor([&] { return destroyed.load(); }));
}

TEST(CxThreadTest, RestartRunsTheBodyAgainOnANewThread) {
  LoopThread thread;
  thread.Start();
  ASSERT_TRUE(WaitFor([&] { return thread.runs == 1; }));
  const DWORD first = thread.GetThreadId();
  EXPECT_TRUE(thread.Restart());  // the running body is asked to stop first
  ASSERT_TRUE(WaitFor([&] { return thread.runs == 2; }));
  EXPECT_NE(thread.GetThreadId(), first);
  EXPECT_EQ(thread.runThreadId.load(), thread.GetThreadId());
  // Restart clears the request that ended the first body; otherwise the second would leave its
  // loop at once.
  EXPECT_FALSE(thread.IsStopRequested());
  thread.SignalStop(true);
  thread.Join();
}

// A body that polls only its own release flag, never the stop request.
class DeafThread : public CxThread {
 public:
  void Run() override {
    ++runs;
    while (!release) std::this_thread::sleep_for(1ms);
  }
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};
};

TEST(CxThreadTest, RestartGivesUpOnABodyThatIgnoresTheStopAndSaysSo) {
  DeafThread thread;
  thread.Start();
  ASSERT_TRUE(WaitFor([&] { return thread.runs == 1; }));
  const DWORD first = thread.GetThreadId();
  const auto before = std::chrono::steady_clock::now();
  // The body ignores the stop, so the wait of 100 ms runs out and Restart reports failure. The 30
  // seconds allowed below only rule out an endless wait.
  EXPECT_FALSE(thread.Restart(100));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
  // Nothing was replaced: the old body still owns the thread.
  EXPECT_EQ(thread.GetThreadId(), first);
  EXPECT_EQ(thread.runs, 1);
  // The flag stays set, so the old body ends and the next one leaves its loop at once. That lets
  // the final Join return without a stop request.
  thread.release = true;
  EXPECT_TRUE(thread.Restart(20000));
  ASSERT_TRUE(WaitFor([&] { return thread.runs == 2; }));
  EXPECT_NE(thread.GetThreadId(), first);
  thread.Join();
}

// A null message reads as "Exception", and of 300 characters the first 255 are kept.
TEST(UiLibExceptionTest, MessagesAreCutAndDefaulted) {
  EXPECT_STREQ(UiLib::Exception(nullptr).What(), "Exception");
  const std::string longText(300, 'x');
  const UiLib::Exception cut(longText.c_str());
  EXPECT_EQ(std::strlen(cut.What()), 255u);
  const UiLib::Exception copy = cut;
  EXPECT_STREQ(copy.What(), cut.What());
}

}  // namespace

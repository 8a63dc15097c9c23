/*
 * Drives AllocateWithRetries with lambdas that play the allocation: they count their calls, report
 * an errno value through the pointer and return whether they succeeded. The tests judge the retry
 * rule from outside, by the number of attempts, the time taken, the last error handed back and the
 * text printed to stdout. Stdout is therefore captured before each call and released after it,
 * before the results are checked.
 */
#include "rtcscreencapture/include/desktop_frame_allocation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace webrtc {
namespace {

int CountPrintedLines(const std::string& out) {
  const std::string start = "\r\n\r\n-----------";
  int lines = 0;
  // The dashes that end a printed line have no line breaks right before them, so each line matches
  // once, even when several follow each other.
  for (size_t at = out.find(start); at != std::string::npos; at = out.find(start, at + 1)) ++lines;
  return lines;
}

// The first failure prints nothing, each failed retry prints a line, and each retry waits 20 ms.
// Three ENOMEM and then success make 4 attempts, 2 lines and at least 60 ms.
struct RetryCase {
  const char* name;
  std::vector<int> failures;  // errors of the failing attempts, in order; then success
  bool succeeds_after;        // whether the attempt after the failures succeeds
  bool expect_success;
  int expect_attempts;
  int expect_printed;
  int expect_min_ms;
};

TEST(DesktopFrameAllocationTest, RetriesAsTheRuleSays) {
  const RetryCase cases[] = {
      {"first attempt works", {}, true, true, 1, 0, 0},
      // Out of memory three times: every 20 ms until the fourth attempt works.
      {"out of memory three times", {ENOMEM, ENOMEM, ENOMEM}, true, true, 4, 2, 60},
      // Any other error: one retry 20 ms later, then no frame.
      {"other error", {EACCES, EACCES}, false, false, 2, 1, 20},
      {"other error after out of memory", {ENOMEM, ENOMEM, EINVAL}, false, false, 3, 2, 40},
  };
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(c.name);
    size_t attempts = 0;
    auto attempt = [&](int* error) {
      ++attempts;
      // attempts is already raised here, so attempt 1 reads failures[0]. Past the end of the list,
      // succeeds_after decides.
      if (attempts <= c.failures.size()) {
        *error = c.failures[attempts - 1];
        return false;
      }
      if (c.succeeds_after) return true;
      *error = c.failures.back();
      return false;
    };
    int last_error = 0;
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = AllocateWithRetries(attempt, &last_error);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(ok, c.expect_success);
    EXPECT_EQ(static_cast<int>(attempts), c.expect_attempts);
    EXPECT_EQ(CountPrintedLines(out), c.expect_printed) << out;
    EXPECT_GE(elapsed, std::chrono::milliseconds(c.expect_min_ms));
    if (!ok) {
      EXPECT_EQ(last_error, c.failures.back());
    }
  }
}

// The two attempts fail with different errors, so the exact text shows that the retry's error is
// printed and the first one is not.
TEST(DesktopFrameAllocationTest, PrintsTheErrorOfEachFailedRetry) {
  int attempts = 0;
  auto attempt = [&](int* error) {
    *error = ++attempts == 1 ? ENOMEM : EACCES;
    return false;
  };
  testing::internal::CaptureStdout();
  int last_error = 0;
  EXPECT_FALSE(AllocateWithRetries(attempt, &last_error));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\r\n\r\n-----------" + std::to_string(EACCES) + "-----------------\r\n\r\n");
}

TEST(DesktopFrameAllocationTest, GivesUpOnLastingShortageAfterFiveSeconds) {
  int attempts = 0;
  auto attempt = [&](int* error) {
    ++attempts;
    *error = ENOMEM;
    return false;
  };
  testing::internal::CaptureStdout();
  int last_error = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(AllocateWithRetries(attempt, &last_error));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(last_error, ENOMEM);
  EXPECT_GE(elapsed, std::chrono::milliseconds(4999));
  // Generous: a loaded machine sleeps longer than asked, never shorter.
  EXPECT_LT(elapsed, std::chrono::seconds(30));
  // Waits of 20 ms would allow some 250 attempts in five seconds; the low bound leaves room for
  // sleeps that overrun.
  EXPECT_GT(attempts, 10);
}

}  // namespace
}  // namespace webrtc

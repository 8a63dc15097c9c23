/*
 * Checks the text made from millisecond times in UTC+8, and the current time against the system
 * clock. The layout table passes its own "now", so the layouts that look at the day or the year
 * give the same text whenever the tests run. Outputs start as "unchanged", which tells a string
 * left alone from one that was cleared.
 */
#include "app/base/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace {

// 2023-11-14 22:13:20 UTC, which is 2023-11-15 06:13:20 in UTC+8.
constexpr int64_t kTime = 1'700'000'000'000;
constexpr int64_t kHour = 3'600'000;
constexpr int64_t kDay = 24 * kHour;

// The now field decides between the short and long forms of layouts 0 and 10; expected is the
// whole output.
struct FormatCase {
  const char* name;
  int64_t time;
  int64_t now;
  int layout;
  std::string expected;
};

TEST(DateTimeTest, FormatsEveryLayoutInChinaTime) {
  // Three days after kTime is 18 November, the same year, so layout 0 drops the year; sixty days
  // after is 14 January 2024, so the year appears. The last row is one millisecond before local
  // midnight of 1970-01-01: rounding toward zero would give 00:00:00 instead of 23:59:59.
  const std::vector<FormatCase> cases = {
      {"layout 1", kTime, kTime, 1, "06:13:20"},
      {"layout 2", kTime, kTime, 2, "2023年11月15日 06:13:20"},
      {"layout 3", kTime, kTime, 3, "2023-11-15 06:13:20"},
      {"layout 4 names the log archive", kTime, kTime, 4, "20231115-061320"},
      {"layout 0 today", kTime, kTime + kHour, 0, "06:13"},
      {"layout 0 other day", kTime, kTime + 3 * kDay, 0, "11-15 06:13"},
      {"layout 0 other year", kTime, kTime + 60 * kDay, 0, "2023-11-15 06:13"},
      {"layout 10 today", kTime, kTime, 10, "06:13"},
      {"layout 10 other day", kTime, kTime - 2 * kDay, 10, "11月15日 06:13"},
      {"layout 10 other year", kTime, kTime + 60 * kDay, 10, "2023年11月15日 06:13"},
      // 00:30 and 01:00 of the same China day fall on the previous UTC day: still today.
      {"today judged in china time", kTime - 5 * kHour - 43 * 60'000 - 20'000,
       kTime - 5 * kHour - 13 * 60'000 - 20'000, 0, "00:30"},
      {"epoch", 0, 0, 3, "1970-01-01 08:00:00"},
      {"fraction dropped", kTime + 999, kTime, 1, "06:13:20"},
      {"before the epoch rounds down", -8 * kHour - 1, 0, 3, "1969-12-31 23:59:59"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "unchanged";
    FormatDateTimeRelativeTo(c.time, c.now, out, c.layout);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(DateTimeTest, UnknownLayoutsAndImpossibleTimesLeaveTheOutput) {
  // These values border the known layouts 0 to 4 and 10 on either side.
  for (int layout : {-1, 5, 9, 11}) {
    std::string out = "unchanged";
    FormatDateTimeRelativeTo(kTime, kTime, out, layout);
    EXPECT_EQ(out, "unchanged") << layout;
  }
  // Times whose UTC+8 shift would overflow.
  for (int64_t time :
       {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() - kHour}) {
    // The second time lies one hour below the limit, still less than the eight hours to be added.
    std::string out = "unchanged";
    FormatDateTime(time, out, 3);
    EXPECT_EQ(out, "unchanged");
  }
}

TEST(DateTimeTest, CurrentTimeIsTheSystemClockInMilliseconds) {
  // Readings taken before and after enclose the tested one, however slowly the test runs, as long
  // as the clock is not set back meanwhile.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const int64_t now = CurrentTime64();
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  std::string out;
  FormatDateTime(now, out, 0);
  EXPECT_EQ(out.size(), 5u);  // today: "hh:mm"
}

}  // namespace

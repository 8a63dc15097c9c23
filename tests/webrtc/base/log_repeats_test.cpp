/*
 * Feeds LogRepeatCollapser with made-up times, so windows of five seconds end without waiting. One
 * test replays a table of lines from three origins and then collects the counts still open. The
 * other fills the limit on watched origins and checks how long labels are compared.
 */
#include "webrtc/base/log_repeats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rtc {
namespace {

using Clock = LogRepeatCollapser::Clock;
using std::chrono::seconds;

// The first two differ only in the line number, so they show that it is part of an origin. The
// third has no file or line and is known by its label alone.
const LogOrigin kRtpWarning{"gstrtpsession.c", 2345, LS_WARNING, "GStreamer rtpsession:"};
const LogOrigin kOtherLine{"gstrtpsession.c", 2400, LS_WARNING, "GStreamer rtpsession:"};
const LogOrigin kGLibText{"", 0, LS_WARNING, "GLib-GIO: a text"};

TEST(LogRepeatCollapser, WritesTheFirstCountsRepeatsAndReportsThemWhenTheWindowEnds) {
  struct Step {
    const LogOrigin* origin;
    int at_seconds;
    bool written;
    size_t reported_before;  // count reported with this line (0: none)
  };
  // The warning opens a window at 0 s, is counted at 1 s and 4 s, and is written at 5 s with a
  // count of 2. By 20 s the windows of the warning and the GLib text are over too, yet Admit
  // reports nothing: it hands out only counts of the origin being admitted.
  const Step steps[] = {
      {&kRtpWarning, 0, true, 0}, {&kRtpWarning, 1, false, 0}, {&kRtpWarning, 4, false, 0},
      {&kOtherLine, 4, true, 0},  {&kGLibText, 4, true, 0},    {&kGLibText, 4, false, 0},
      {&kRtpWarning, 5, true, 2}, {&kRtpWarning, 6, false, 0}, {&kOtherLine, 20, true, 0},
  };
  LogRepeatCollapser collapser(seconds(5), 16);
  const Clock::time_point start;
  int index = 0;
  for (const Step& step : steps) {
    std::vector<LogRepeatCollapser::Omitted> ended;
    EXPECT_EQ(collapser.Admit(*step.origin, start + seconds(step.at_seconds), &ended), step.written)
        << "step " << index;
    if (step.reported_before == 0) {
      EXPECT_TRUE(ended.empty()) << "step " << index;
    } else {
      ASSERT_EQ(ended.size(), 1u) << "step " << index;
      EXPECT_EQ(ended[0].origin, *step.origin);
      EXPECT_EQ(ended[0].count, step.reported_before);
    }
    ++index;
  }
  // The GLib text's window ended at 9 s with one repeat, the warning's at 10 s with one.
  const auto ended = collapser.TakeEnded(start + seconds(30));
  // The other line's window, opened at 20 s, is over as well, but without repeats it gives no
  // entry.
  ASSERT_EQ(ended.size(), 2u);
  for (const auto& omitted : ended) EXPECT_EQ(omitted.count, 1u);
  EXPECT_TRUE(collapser.TakeEnded(Clock::time_point::max()).empty()) << "taken once";
}

TEST(LogRepeatCollapser, WatchesABoundedNumberOfOriginsAndCutsLongLabels) {
  LogRepeatCollapser collapser(seconds(5), 2);
  const Clock::time_point now;
  std::vector<LogRepeatCollapser::Omitted> ended;
  for (int line : {1, 2, 3, 3, 3}) {
    EXPECT_TRUE(collapser.Admit({"a.c", line, LS_WARNING, "x"}, now, &ended))
        << "beyond the watched origins lines are written as they come (" << line << ")";
  }
  EXPECT_FALSE(collapser.Admit({"a.c", 1, LS_WARNING, "x"}, now, &ended));

  // The two texts differ only in their last byte, behind the cut, so the second counts as a repeat
  // of the first.
  const std::string long_text(2 * LogRepeatCollapser::kMaxLabelBytes, 'y');
  LogRepeatCollapser texts(seconds(5), 4);
  EXPECT_TRUE(texts.Admit({"", 0, LS_WARNING, long_text + "1"}, now, &ended));
  EXPECT_FALSE(texts.Admit({"", 0, LS_WARNING, long_text + "2"}, now, &ended));
  const auto taken = texts.TakeEnded(Clock::time_point::max());
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].origin.label.size(), LogRepeatCollapser::kMaxLabelBytes);
}

}  // namespace
}  // namespace rtc

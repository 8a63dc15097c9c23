#pragma once

#include <cstdint>
#include <string>

// Dates are shown as China Standard Time (UTC+8) wall-clock texts, whatever the host's zone.
// Layouts: 0 and 10 relative to today ("%02d:%02d" today, month-day on another day, the full
// date in another year; 10 with 年/月/日), 1 "%02d:%02d:%02d", 2 "%04d年%02d月%02d日
// %02d:%02d:%02d", 3 "%04d-%02d-%02d %02d:%02d:%02d", 4 "%04d%02d%02d-%02d%02d%02d".

// Milliseconds since 1970-01-01 00:00 UTC, the fraction of a millisecond dropped. Any thread.
int64_t CurrentTime64();

// Formats the time (milliseconds since the epoch) in the layout into out as UTF-8. An unknown
// layout or a time that cannot be broken down leaves out unchanged. Any thread.
void FormatDateTime(int64_t milliseconds, std::string& out, int layout);

// As FormatDateTime, with "today" taken from now_milliseconds instead of the clock.
void FormatDateTimeRelativeTo(int64_t milliseconds, int64_t now_milliseconds, std::string& out,
                              int layout);

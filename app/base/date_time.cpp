/*
 * Turns epoch milliseconds into UTC+8 wall-clock text. A time is shifted by eight hours and then
 * broken down as if it were UTC, so the host's zone plays no part. FormatDateTime passes the
 * system clock's present to FormatDateTimeRelativeTo, which picks the layout and assigns out only
 * after the breakdown has succeeded.
 */
#include "app/base/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

namespace {

constexpr int64_t kChinaOffsetMs = 8 * 3600 * 1000;

// The UTC+8 wall clock of the time, or nothing when it is out of range.
std::optional<std::tm> ChinaWallClock(int64_t milliseconds) {
  // Signed overflow in the sum below would be undefined, so the limit is tested first; a negative
  // input cannot overflow because the offset is positive.
  if (milliseconds > std::numeric_limits<int64_t>::max() - kChinaOffsetMs) return std::nullopt;
  const int64_t shifted = milliseconds + kChinaOffsetMs;
  // Floor, so a time before 1970 does not round up to the next second.
  const int64_t seconds = shifted / 1000 - (shifted % 1000 < 0 ? 1 : 0);
  // An input of -28800001 gives shifted -1, quotient 0 and remainder -1, so seconds is -1, which
  // is 23:59:59 on 1969-12-31.
  const auto value = static_cast<std::time_t>(seconds);
  std::tm broken{};
  if (!gmtime_r(&value, &broken)) return std::nullopt;
  return broken;
}

template <typename... Args>
std::string Format(const char* layout, Args... args) {
  char buffer[128];
  const int length = std::snprintf(buffer, sizeof buffer, layout, args...);
  // snprintf returns the length the full text would have had, so it is capped at the 127 bytes
  // that fit before the terminator.
  return length < 0 ? std::string() : std::string(buffer, std::min<size_t>(length, 127));
}

}  // namespace

int64_t CurrentTime64() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void FormatDateTime(int64_t milliseconds, std::string& out, int layout) {
  FormatDateTimeRelativeTo(milliseconds, CurrentTime64(), out, layout);
}

void FormatDateTimeRelativeTo(int64_t milliseconds, int64_t now_milliseconds, std::string& out,
                              int layout) {
  const std::optional<std::tm> time = ChinaWallClock(milliseconds);
  if (!time) return;
  const int year = time->tm_year + 1900;
  const int month = time->tm_mon + 1;
  const int day = time->tm_mday;
  const int hour = time->tm_hour;
  const int minute = time->tm_min;
  const int second = time->tm_sec;

  if (layout == 0 || layout == 10) {
    // "Today" is judged on the same UTC+8 clock as the time itself, so the texts agree near
    // midnight.
    const std::optional<std::tm> now = ChinaWallClock(now_milliseconds);
    if (!now) return;
    const bool chinese = layout == 10;
    // The year is compared first, so the same month and day of another year is not taken for
    // today. With now at 2024-05-01 00:10, a time of 2024-04-30 23:50 reads 04-30 23:50 in layout
    // 0.
    if (now->tm_year != time->tm_year) {
      out = Format(chinese ? "%04d年%02d月%02d日 %02d:%02d" : "%04d-%02d-%02d %02d:%02d", year,
                   month, day, hour, minute);
    } else if (now->tm_mon == time->tm_mon && now->tm_mday == time->tm_mday) {
      out = Format("%02d:%02d", hour, minute);
    } else {
      out = Format(chinese ? "%02d月%02d日 %02d:%02d" : "%02d-%02d %02d:%02d", month, day, hour,
                   minute);
    }
    return;
  }
  switch (layout) {
    case 1:
      out = Format("%02d:%02d:%02d", hour, minute, second);
      break;
    case 2:
      out = Format("%04d年%02d月%02d日 %02d:%02d:%02d", year, month, day, hour, minute, second);
      break;
    case 3:
      out = Format("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
      break;
    case 4:
      out = Format("%04d%02d%02d-%02d%02d%02d", year, month, day, hour, minute, second);
      break;
    default:
      break;
  }
}

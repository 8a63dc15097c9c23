#pragma once

// Floods of one message kept out of the log: the first line of an origin is written, its
// repeats within the next few seconds are only counted, and once those seconds are over one
// line "<label> … repeated N times" says how many were left out. Meant for lines handed on from
// libraries' logs (GStreamer, GLib), whose per-packet warnings would otherwise fill the log and
// rotate out the lines that say what happened.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "webrtc/base/logging.h"

namespace rtc {

// Where a line comes from; lines of one origin are repeats of one message.
struct LogOrigin {
  std::string file;  // source file; empty when the library names none
  int line = 0;
  LoggingSeverity severity = LS_INFO;
  // What the count line repeats: the line's own start ("GStreamer rtpsession:"), or its whole
  // text where no source file tells messages apart ("GLib-GIO: <text>").
  std::string label;

  bool operator==(const LogOrigin&) const = default;
};

// The bookkeeping, with time passed in. Thread-safe.
class LogRepeatCollapser {
 public:
  using Clock = std::chrono::steady_clock;
  struct Omitted {
    LogOrigin origin;
    size_t count = 0;
  };

  // Repeats are counted for `window` after a written line; at most `max_origins` origins are
  // watched at once (beyond them lines are written as they come). Labels are cut to
  // kMaxLabelBytes.
  LogRepeatCollapser(Clock::duration window, size_t max_origins);

  // Whether a line of this origin is to be written at `now`. Windows that have ended with lines
  // left out (this origin's, and others' when room was needed) are added to `ended`: their count
  // lines go before this line.
  bool Admit(LogOrigin origin, Clock::time_point now, std::vector<Omitted>* ended);
  // The windows ended by `now` that left lines out (every one, ended or not, for
  // Clock::time_point::max()); forgotten once taken.
  std::vector<Omitted> TakeEnded(Clock::time_point now);

  static constexpr size_t kMaxLabelBytes = 256;

 private:
  struct OriginHash {
    size_t operator()(const LogOrigin& origin) const;
  };
  struct Window {
    Clock::time_point end;
    size_t omitted = 0;
  };
  void TakeEndedLocked(Clock::time_point now, std::vector<Omitted>* ended);

  const Clock::duration window_;
  const size_t max_origins_;
  std::mutex mutex_;
  std::unordered_map<LogOrigin, Window, OriginHash> windows_;
};

// How long the repeats of a library's line are only counted.
inline constexpr std::chrono::seconds kLibraryRepeatWindow{5};

// The process-wide collapser of library lines. Any thread: true when the line is to be written;
// the count lines of ended windows are written (through LogMessage) before it returns.
bool AdmitLibraryLine(LogOrigin origin);
// Writes the count lines of windows that have ended; with `all`, of every window (at the end of
// the run). Any thread.
void WriteLibraryRepeatCounts(bool all);

}  // namespace rtc

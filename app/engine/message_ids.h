#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "app/engine/engine_clock.h"

// Makes "MSGID" and "SID" numbers: 100-nanosecond ticks of the wall clock since 1970. Two reads
// in the same tick (or after the clock was set back) would repeat a number, so each reading is
// at least one more than the last: numbers are unique and increasing for the source's life.
class MessageIdSource {
 public:
  // The clock must outlive the source.
  explicit MessageIdSource(const EngineClock& clock);

  // Any thread. The next tick count.
  uint64_t NextTicks();
  // Any thread. A new "MSGID" text.
  std::string NewMsgId();
  // Any thread. A new "SID": the device's guid followed by a new tick count.
  std::string NewSid(const std::string& guid);

 private:
  const EngineClock& clock_;
  std::mutex mutex_;
  uint64_t last_ = 0;  // guarded by mutex_
};

// The process-wide source over the system clock, for every message the program builds.
MessageIdSource& ProcessMessageIds();

#pragma once

#include "app/engine/engine_clock.h"

// At most a given number of replies in each second, so a burst of bad messages from the network
// is answered at a bounded rate. Not thread-safe: one caller thread.
class MessageRateLimit {
 public:
  // clock must outlive the limit.
  MessageRateLimit(const EngineClock& clock, int per_second);

  // True when one more reply fits into the current second.
  bool Allow();

 private:
  const EngineClock& clock_;
  const int per_second_;
  EngineClock::TimePoint window_start_{};
  int used_ = 0;
};

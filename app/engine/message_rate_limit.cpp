#include "app/engine/message_rate_limit.h"

#include <chrono>

MessageRateLimit::MessageRateLimit(const EngineClock& clock, int per_second)
    : clock_(clock), per_second_(per_second) {}

bool MessageRateLimit::Allow() {
  EngineClock::TimePoint now = clock_.Now();
  // A wall clock set back opens a new second too.
  if (now < window_start_ || now - window_start_ >= std::chrono::seconds(1)) {
    window_start_ = now;
    used_ = 0;
  }
  if (used_ >= per_second_) return false;
  ++used_;
  return true;
}

/*
 * Grants events from a budget that refills when a call finds the window over.
 */
#include "webrtc/window_rate_limit.h"

#include <algorithm>

namespace webrtc {

int WindowRateLimit::TakeUpTo(Clock::time_point now, int wanted) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A clock that went back starts a new window.
  if (now < window_start_ || now - window_start_ >= kWindow) {
    window_start_ = now;
    taken_ = 0;
  }
  // A negative upper bound would make std::clamp undefined.
  wanted = std::max(wanted, 0);
  // With 10 per window and 8 taken, wanting 5 grants 2.
  const int granted = std::clamp(per_window_ - taken_, 0, wanted);
  taken_ += granted;
  refused_ += wanted - granted;
  return granted;
}

long WindowRateLimit::refused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

}  // namespace webrtc

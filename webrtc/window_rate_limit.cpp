#include "webrtc/window_rate_limit.h"

namespace webrtc {

bool WindowRateLimit::TryTake(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A clock that went back starts a new window.
  if (now < window_start_ || now - window_start_ >= kWindow) {
    window_start_ = now;
    taken_ = 0;
  }
  if (taken_ >= per_window_) {
    ++refused_;
    return false;
  }
  ++taken_;
  return true;
}

long WindowRateLimit::refused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

}  // namespace webrtc

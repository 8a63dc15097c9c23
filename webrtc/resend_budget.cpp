/*
 * Counts media packets and resends in windows of at least a second. Both calls roll the window
 * before they count, so a resend is judged by the current budget.
 */
#include "webrtc/resend_budget.h"

#include <algorithm>

namespace webrtc {

void ResendBudget::Roll(Clock::time_point now) {
  if (now >= window_start_ && now - window_start_ < kWindow) return;
  // A window with no media before it (or a clock that went back) gets the floor.
  bool consecutive = now >= window_start_ && now - window_start_ < 2 * kWindow;
  int media = consecutive ? media_this_window_ : 0;
  // 200 media packets allow 200 * 25 / 100 = 50 resends; 100 would allow 25, so the floor of 30
  // applies.
  budget_ = std::max(kFloor, media * kPercentOfMedia / 100);
  window_start_ = now;
  media_this_window_ = 0;
  resends_this_window_ = 0;
}

void ResendBudget::OnMediaPacket(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Roll(now);
  ++media_this_window_;
}

bool ResendBudget::TryResend(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Roll(now);
  if (resends_this_window_ >= budget_) {
    ++dropped_;
    return false;
  }
  ++resends_this_window_;
  return true;
}

long ResendBudget::dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

}  // namespace webrtc

#include "webrtc/frame_pacer.h"

namespace webrtc {

void FramePacer::SetRate(int fps) {
  fps_ = fps;
  while (fps_ > 0 && sent_.size() > static_cast<size_t>(fps_)) sent_.pop_front();
}

bool FramePacer::Allows(Clock::time_point now) {
  if (fps_ <= 0) return true;
  // A clock that went back starts a new window rather than freezing this one.
  if (!sent_.empty() && now < sent_.back()) sent_.clear();
  while (!sent_.empty() && now - sent_.front() >= kWindow) sent_.pop_front();
  return sent_.size() < static_cast<size_t>(fps_);
}

void FramePacer::OnSent(Clock::time_point now) {
  if (fps_ <= 0) return;
  if (!sent_.empty() && now < sent_.back()) sent_.clear();
  sent_.push_back(now);
  if (sent_.size() > static_cast<size_t>(fps_)) sent_.pop_front();
}

}  // namespace webrtc

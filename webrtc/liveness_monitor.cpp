/*
 * Turns the silence since the last proof into a state and reports it only when it changes.
 */
#include "webrtc/liveness_monitor.h"

namespace webrtc {

void LivenessMonitor::Start(Clock::time_point now) {
  started_ = true;
  last_packet_ = now;
  state_ = LivenessState::kConnected;
}

void LivenessMonitor::OnPacketReceived(Clock::time_point now) {
  // A proof reported late, with an older time, must not lengthen the silence.
  if (now > last_packet_) last_packet_ = now;
}

std::optional<LivenessState> LivenessMonitor::Check(Clock::time_point now) {
  if (!started_) return std::nullopt;
  Clock::duration silence = now - last_packet_;
  LivenessState state = LivenessState::kConnected;
  // The longer limit is tested first: 9 s of silence exceeds both and must give failed.
  if (silence >= kFailedAfter) {
    state = LivenessState::kFailed;
  } else if (silence >= kDisconnectedAfter) {
    state = LivenessState::kDisconnected;
  }
  if (state == state_) return std::nullopt;
  state_ = state;
  return state;
}

}  // namespace webrtc

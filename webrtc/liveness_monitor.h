#pragma once

// Whether the remote side is still there, from the last time it proved itself (an
// authenticated packet; see AuthenticatedRemote). webrtcbin with libnice keeps reporting a dead
// peer as connected, so the peer connection derives the ICE state from this once connected:
// silence of kDisconnectedAfter makes it disconnected, kFailedAfter failed, and any proof makes
// it connected again.

#include <chrono>
#include <optional>

namespace webrtc {

enum class LivenessState { kConnected, kDisconnected, kFailed };

class LivenessMonitor {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDisconnectedAfter{3000};
  static constexpr std::chrono::milliseconds kFailedAfter{8000};

  // ICE connected: silence is counted from now.
  void Start(Clock::time_point now);
  // The remote side proved itself at now.
  void OnPacketReceived(Clock::time_point now);
  // Periodic check; the new state when it changed since the last check.
  std::optional<LivenessState> Check(Clock::time_point now);

  bool started() const { return started_; }

 private:
  bool started_ = false;
  Clock::time_point last_packet_{};
  LivenessState state_ = LivenessState::kConnected;
};

}  // namespace webrtc

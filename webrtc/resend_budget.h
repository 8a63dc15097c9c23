#pragma once

// How many packets the sender resends for a receiver's NACKs: per second, a fraction of the
// media packets sent in the second before, with a floor for a quiet stream. Requests beyond
// the budget are dropped, so a NACK storm costs at most a packet per request within it and
// the resends never outgrow the media.

#include <chrono>
#include <mutex>

namespace webrtc {

class ResendBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kWindow{1000};
  // Resends per media packet of the last window: a lossy link loses a few percent.
  static constexpr int kPercentOfMedia = 25;
  // Resends allowed in a window whatever the media rate (a still screen sends little).
  static constexpr int kFloor = 30;

  // Any thread: a media packet went out.
  void OnMediaPacket(Clock::time_point now);
  // Any thread: whether one resend may go out now; counted against the budget when it may.
  bool TryResend(Clock::time_point now);
  // Requests refused so far.
  long dropped() const;

 private:
  // mutex_ held. Starts a new window when now is past the current one.
  void Roll(Clock::time_point now);

  mutable std::mutex mutex_;
  Clock::time_point window_start_{};
  int media_this_window_ = 0;
  int budget_ = kFloor;
  int resends_this_window_ = 0;
  long dropped_ = 0;
};

}  // namespace webrtc

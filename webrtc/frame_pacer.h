#pragma once

// Paces the frames sent at one step of the frame-rate ladder by a budget over the last second:
// a frame is refused only when the step's rate over that second would be exceeded, so captures
// that come a little slower or unevenly than 1/rate apart still all go out up to the rate.

#include <chrono>
#include <deque>

namespace webrtc {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kWindow{1000};

  // Frames per second allowed; 0 or less allows every frame.
  void SetRate(int fps);
  // Whether a frame at now may go out.
  bool Allows(Clock::time_point now);
  // A frame went out at now.
  void OnSent(Clock::time_point now);

 private:
  int fps_ = 0;
  std::deque<Clock::time_point> sent_;  // within the last window, oldest first
};

}  // namespace webrtc

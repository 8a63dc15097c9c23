#pragma once

// At most so many events in each one-second window; the rest are refused. Any thread.

#include <chrono>
#include <mutex>

namespace webrtc {

class WindowRateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kWindow{1000};

  explicit WindowRateLimit(int per_window) : per_window_(per_window) {}

  // Whether one more event may pass at now; counted when it may.
  bool TryTake(Clock::time_point now) { return TakeUpTo(now, 1) == 1; }
  // How many of wanted events may pass at now (all, some or none); those are counted.
  int TakeUpTo(Clock::time_point now, int wanted);
  // Events refused so far.
  long refused() const;

 private:
  const int per_window_;
  mutable std::mutex mutex_;
  Clock::time_point window_start_{};
  int taken_ = 0;
  long refused_ = 0;
};

}  // namespace webrtc

#pragma once

// A receiver's key-frame requests (PLI, FIR) as one flag: any number of requests leave one
// pending, the next frame that goes out honours it, and honoured requests are at least
// kMinInterval apart. A request never does work of its own, so a storm of them costs nothing
// but the flag.

#include <atomic>
#include <chrono>
#include <optional>

namespace webrtc {

class KeyFrameRequest {
 public:
  using Clock = std::chrono::steady_clock;
  // At most two key frames a second for the receiver, whatever it asks: a key frame of the
  // whole screen costs the encoder many times a frame of a change.
  static constexpr std::chrono::milliseconds kMinInterval{500};

  // Any thread.
  void Request() { pending_.store(true); }
  // The thread that sends frames: whether the frame going out at now is to be a key frame. A
  // pending request is taken by it, or stays pending while the last one is too recent.
  bool TakeForFrame(Clock::time_point now);
  bool pending() const { return pending_.load(); }

 private:
  std::atomic<bool> pending_{false};
  std::optional<Clock::time_point> last_honoured_;  // the sending thread only
};

}  // namespace webrtc

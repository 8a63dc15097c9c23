/*
 * Repeats a failing allocation for about five seconds, pausing 20 ms before each new attempt. The
 * first failure is retried whatever its error; after that, anything but ENOMEM ends the loop.
 * last_error is written on failure alone and may be null.
 */
#include "rtcscreencapture/include/desktop_frame_allocation.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace webrtc {

bool AllocateWithRetries(const FrameAllocationAttempt& attempt, int* last_error) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kRetryWindow = std::chrono::milliseconds(4999);
  constexpr auto kRetryPause = std::chrono::milliseconds(20);

  const Clock::time_point start = Clock::now();
  int error = 0;
  if (attempt(&error)) return true;
  while (Clock::now() - start <= kRetryWindow) {
    std::this_thread::sleep_for(kRetryPause);
    if (attempt(&error)) return true;
    std::printf("\r\n\r\n-----------%d-----------------\r\n\r\n", error);
    std::fflush(stdout);
    if (error != ENOMEM) break;
  }
  if (last_error) *last_error = error;
  return false;
}

}  // namespace webrtc

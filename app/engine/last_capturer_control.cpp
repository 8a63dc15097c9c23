/*
 * Reports whether the last opened capturer still exists, and stops it by asking repeatedly until
 * it is gone, no longer runs or the bound has passed.
 */
#include "app/engine/last_capturer_control.h"

#include <memory>
#include <thread>

#include "app/engine/last_capturer.h"

namespace {

constexpr auto kStopPoll = std::chrono::milliseconds(20);

}  // namespace

bool LastCapturerControl::IsCapturing() { return !LastScreenCapturer().expired(); }

void LastCapturerControl::StopCapturing(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // A bound of zero makes no Stop call at all.
  while (std::chrono::steady_clock::now() < deadline) {
    std::shared_ptr<cricket::VideoCapturer> capturer = LastScreenCapturer().lock();
    if (capturer == nullptr || !capturer->IsRunning()) return;
    capturer->Stop();
    // Released before the pause so this loop does not keep the capturer alive while sleeping.
    capturer.reset();
    std::this_thread::sleep_for(kStopPoll);
  }
}

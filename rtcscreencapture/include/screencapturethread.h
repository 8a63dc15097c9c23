#pragma once

// The one thread of the process that captures the screen during a share: it reads the screen
// about every 33 ms (66 ms at 15 frames per second), converts each changed frame to I420 at the
// size the device asked for and hands it to the screen capturer that started it. A still screen
// costs no conversion and no encoding: its last frame goes out again once a second only.

#include <memory>
#include <mutex>

#include "rtcscreencapture/include/desktop_capturer.h"
#include "rtcscreencapture/include/frame_converter.h"
#include "webrtc/base/thread.h"
#include "webrtc/video_capturer.h"

namespace cricket {

class ScreenCaptureThread : public rtc::Thread,
                            public rtc::MessageHandler,
                            public webrtc::DesktopCapturer::Callback {
 public:
  // Any thread. The current instance, made (not started) when there is none. The reference
  // keeps the object alive even when a stop on another thread lets the process-wide one go.
  static std::shared_ptr<ScreenCaptureThread> Instance();

  ~ScreenCaptureThread() override;

  // Before StartCapture (the screen capturer's constructor, for capturer). Makes the desktop
  // capturer chain (screen, cursor drawn in) from options when this instance has none; in
  // every case sets the requested output size (0 by 0: 1920 by 1080) and the capture pace
  // from framerate (frames per second; 15 or 30, anything not positive counting as 30).
  void SetCapturer(const webrtc::DesktopCaptureOptions& options, int width, int height,
                   int framerate, const VideoCapturer* capturer);

  // The source's thread. Starts capturing for owner (not owned). True when the thread already
  // runs (for whichever owner started it) or was started now; false when it cannot start.
  bool StartCapture(VideoCapturer* owner);
  // The source's thread. Only the owner that started the capture stops it: the thread is
  // quit and joined (no frame reaches owner after this returns) and the instance let go,
  // so the next share gets a fresh thread and desktop capturer. An idle instance is let go
  // only by the capturer that last set it up. For any other capturer, a stale one of an
  // earlier share, this does nothing.
  void StopCapture(VideoCapturer* owner);
  // Any thread but the capture thread (a sink must not ask from OnFrame: the capture lock is
  // held there). Whether the thread runs capturing for owner.
  bool IsCapturingFor(const VideoCapturer* owner) const;

  int capture_interval_ms() const { return capture_interval_ms_; }

 private:
  static constexpr uint32_t kCaptureMessage = 1;
  // A receiver that joins late or lost a packet still gets a picture this often.
  static constexpr int64_t kStillRefreshMs = 1000;

  ScreenCaptureThread() = default;

  // The capture thread.
  void Run() override;
  void OnMessage(rtc::Message* msg) override;
  void OnCaptureResult(webrtc::DesktopCapturer::Result result,
                       std::unique_ptr<webrtc::DesktopFrame> frame) override;

  // Held while a capture message is handled and while the owner changes.
  mutable std::mutex capture_lock_;
  int capture_interval_ms_ = 33;
  int requested_width_ = 0;
  int requested_height_ = 0;
  VideoCapturer* owner_ = nullptr;
  // The capturer that last called SetCapturer; compared, never dereferenced.
  const VideoCapturer* prepared_for_ = nullptr;
  std::unique_ptr<webrtc::DesktopCapturer> desktop_capturer_;
  FrameConverter converter_;
  // The last frame delivered and when; a frame with no changed region sends it again at most
  // every kStillRefreshMs instead of converting the same picture again.
  rtc::scoped_refptr<webrtc::I420Buffer> last_frame_;
  int64_t last_delivery_ms_ = 0;
};

}  // namespace cricket

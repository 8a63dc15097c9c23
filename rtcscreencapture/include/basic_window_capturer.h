#pragma once

// The capturer of one chosen window, on a thread of its own. The engine always captures the
// screen; this capturer exists for callers that pick a window.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "rtcscreencapture/include/basic_desktop_capturer.h"
#include "rtcscreencapture/include/desktop_capturer.h"
#include "rtcscreencapture/include/frame_converter.h"
#include "webrtc/base/thread.h"

namespace cricket {

class BasicWindowCapturer : public BasicDesktopCapturer {
 public:
  // The calling thread. Makes the window capturer from options (none without a display).
  explicit BasicWindowCapturer(const webrtc::DesktopCaptureOptions& options);
  ~BasicWindowCapturer() override;

  // The source's thread. CS_RUNNING once the window capture thread runs; CS_FAILED when
  // already running, without a window capturer, or when the thread cannot start.
  CaptureState Start(const VideoFormat& capture_format) override;
  // The source's thread. Stops and joins the window capture thread; no frame follows.
  void Stop() override;
  bool IsRunning() override;
  bool ApplyVideoCaptureResolution(int, int) override { return false; }
  bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) override;
  // One format: the capture size (0 by 0), the shortest interval, "I420".
  void SetupSupportedFormats() override;
  // Any thread. Fills windows (emptied first) with each capturable window's id and title.
  bool GetWindowList(std::map<intptr_t, std::string>* windows) override;
  // Any thread. Selects the window, raises it and lets the capture thread capture it.
  bool SetCaptureWindow(intptr_t window_id) override;

 private:
  class BasicWindowCaptureThread;

  std::unique_ptr<BasicWindowCaptureThread> window_capture_thread_;
  int capture_width_ = 0;
  int capture_height_ = 0;
  std::unique_ptr<webrtc::DesktopCapturer> window_capturer_;
  webrtc::DesktopCaptureOptions options_;
  bool window_selected_ = false;
  // The window capturer's display is used from one thread at a time.
  std::mutex window_capturer_mutex_;
};

}  // namespace cricket

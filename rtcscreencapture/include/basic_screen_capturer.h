#pragma once

// The capturer of the whole screen: drives the process-wide capture thread.

#include "rtcscreencapture/include/basic_desktop_capturer.h"
#include "rtcscreencapture/include/desktop_capture_options.h"

namespace cricket {

class BasicScreenCapturer : public BasicDesktopCapturer {
 public:
  // The UI thread. Sets up the capture thread's desktop capturer (once per thread instance)
  // and its output size and pace (every time).
  BasicScreenCapturer(const webrtc::DesktopCaptureOptions& options, int width, int height,
                      int framerate);
  // Stops this capturer's capture, if it still runs.
  ~BasicScreenCapturer() override;

  // The source's thread. CS_RUNNING when the capture thread started; CS_FAILED when this
  // capturer already runs or the thread cannot start. The capture format keeps the capture
  // thread's pace: never more frames per second than the constructor's rate.
  CaptureState Start(const VideoFormat& capture_format) override;
  // The source's thread. Stops the capture thread only when this capturer started it, so a
  // capturer of an earlier share never stops the next share's capture.
  void Stop() override;
  // Any thread. Whether the capture thread runs for this capturer.
  bool IsRunning() override;
  bool ApplyVideoCaptureResolution(int, int) override { return false; }
  // One "RGBA" fourcc: the first supported format's. False without a list.
  bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) override;
  // One format: 0 by 0, the shortest interval, "RGBA" (frames go out as I420 regardless).
  void SetupSupportedFormats() override;
  // The capture thread's output size: the constructor's, or 1920 by 1080 for a size out of range.
  bool GetOutputSize(int* width, int* height) const override;

 private:
  const int framerate_;
  const int width_;
  const int height_;
};

}  // namespace cricket

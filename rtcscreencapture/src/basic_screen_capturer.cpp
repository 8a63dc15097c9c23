/*
 * Fronts the process-wide screen capture thread for one share: construction hands it the options,
 * size and pace, Start asks it to capture for this object, and Stop lets it go. No running flag is
 * kept here; IsRunning asks the thread whether it captures for this object, so a Stop by one that
 * does not own the capture leaves another's share running.
 */
#include "rtcscreencapture/include/basic_screen_capturer.h"

#include <algorithm>

#include "rtcscreencapture/include/capture_size.h"
#include "rtcscreencapture/include/screencapturethread.h"
#include "webrtc/base/logging.h"

namespace cricket {
namespace {

constexpr int kDefaultFramerate = 30;

}  // namespace

// Width and height fall back as a pair: one side out of range replaces both by the defaults.
BasicScreenCapturer::BasicScreenCapturer(const webrtc::DesktopCaptureOptions& options, int width,
                                         int height, int framerate)
    : framerate_(framerate > 0 ? framerate : kDefaultFramerate),
      width_(IsCaptureSizeInRange(width, height) ? width : kDefaultCaptureWidth),
      height_(IsCaptureSizeInRange(width, height) ? height : kDefaultCaptureHeight) {
  ScreenCaptureThread::Instance()->SetCapturer(options, width, height, framerate, this);
}

// The capture thread holds a bare pointer to this object, so the capture has to end first.
BasicScreenCapturer::~BasicScreenCapturer() { Stop(); }

CaptureState BasicScreenCapturer::Start(const VideoFormat& capture_format) {
  if (IsRunning()) {
    RTC_LOG(LS_ERROR) << "Basic Screen Capturerer is already running";
    return CS_FAILED;
  }
  // Whatever the source asks, frames come at the capture thread's pace; the format says so,
  // so that the encoder's adaptation counts from the real rate.
  VideoFormat format = capture_format;
  // The larger interval is the slower rate: 60 frames a second asked with framerate_ 30 becomes
  // 30, while 10 stays 10.
  format.interval = std::max(format.interval, VideoFormat::FpsToInterval(framerate_));
  SetCaptureFormat(&format);
  if (ScreenCaptureThread::Instance()->StartCapture(this)) {
    RTC_LOG(LS_INFO) << "Screen capture thread started";
    return CS_RUNNING;
  }
  RTC_LOG(LS_ERROR) << "Screen capture thread failed to start";
  return CS_FAILED;
}

void BasicScreenCapturer::Stop() {
  ScreenCaptureThread::Instance()->StopCapture(this);
  SetCaptureFormat(nullptr);
}

bool BasicScreenCapturer::IsRunning() {
  return ScreenCaptureThread::Instance()->IsCapturingFor(this);
}

bool BasicScreenCapturer::GetPreferredFourccs(std::vector<uint32_t>* fourccs) {
  return AppendFirstSupportedFourcc(fourccs);
}

bool BasicScreenCapturer::GetOutputSize(int* width, int* height) const {
  *width = width_;
  *height = height_;
  return true;
}

void BasicScreenCapturer::SetupSupportedFormats() {
  SetSupportedFormats({VideoFormat(0, 0, VideoFormat::kMinimumInterval, FOURCC_RGBA)});
}

}  // namespace cricket

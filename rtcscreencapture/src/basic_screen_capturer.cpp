#include "rtcscreencapture/include/basic_screen_capturer.h"

#include "rtcscreencapture/include/screencapturethread.h"
#include "webrtc/base/logging.h"

namespace cricket {

BasicScreenCapturer::BasicScreenCapturer(const webrtc::DesktopCaptureOptions& options, int width,
                                         int height, int framerate) {
  ScreenCaptureThread::Instance()->SetCapturer(options, width, height, framerate, this);
}

BasicScreenCapturer::~BasicScreenCapturer() { Stop(); }

CaptureState BasicScreenCapturer::Start(const VideoFormat& capture_format) {
  if (IsRunning()) {
    RTC_LOG(LS_ERROR) << "Basic Screen Capturerer is already running";
    return CS_FAILED;
  }
  SetCaptureFormat(&capture_format);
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

void BasicScreenCapturer::SetupSupportedFormats() {
  SetSupportedFormats({VideoFormat(0, 0, VideoFormat::kMinimumInterval, FOURCC_RGBA)});
}

}  // namespace cricket

#include "rtcscreencapture/include/screencapturethread.h"

#include <chrono>
#include <utility>

#include "rtcscreencapture/include/desktop_and_cursor_composer.h"
#include "webrtc/base/logging.h"

namespace cricket {
namespace {

constexpr int kDefaultFramerate = 30;

std::mutex g_instance_mutex;
std::shared_ptr<ScreenCaptureThread> g_instance;  // guarded by g_instance_mutex

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::shared_ptr<ScreenCaptureThread> ScreenCaptureThread::Instance() {
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  if (!g_instance) g_instance.reset(new ScreenCaptureThread());
  return g_instance;
}

ScreenCaptureThread::~ScreenCaptureThread() {
  // Joined before the chain and buffers go, so no capture runs into them.
  Stop();
}

void ScreenCaptureThread::SetCapturer(const webrtc::DesktopCaptureOptions& options, int width,
                                      int height, int framerate, const VideoCapturer* capturer) {
  std::lock_guard<std::mutex> lock(capture_lock_);
  if (!desktop_capturer_) {
    std::unique_ptr<webrtc::DesktopCapturer> screen =
        webrtc::DesktopCapturer::CreateScreenCapturer(options);
    if (screen) {
      desktop_capturer_ =
          std::make_unique<webrtc::DesktopAndCursorComposer>(std::move(screen), options);
    }
  }
  requested_width_ = width;
  requested_height_ = height;
  last_frame_ = nullptr;
  capture_interval_ms_ = 1000 / (framerate > 0 ? framerate : kDefaultFramerate);
  prepared_for_ = capturer;
}

bool ScreenCaptureThread::StartCapture(VideoCapturer* owner) {
  if (IsRunning()) return true;
  {
    std::lock_guard<std::mutex> lock(capture_lock_);
    owner_ = owner;
  }
  if (Start()) return true;
  std::lock_guard<std::mutex> lock(capture_lock_);
  owner_ = nullptr;
  return false;
}

void ScreenCaptureThread::StopCapture(VideoCapturer* owner) {
  if (owner == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(capture_lock_);
    const bool idle_and_ours = owner_ == nullptr && prepared_for_ == owner && !IsRunning();
    if (owner_ != owner && !idle_and_ours) return;
  }
  Stop();
  {
    std::lock_guard<std::mutex> lock(capture_lock_);
    owner_ = nullptr;
  }
  // The next Instance makes a fresh thread; callers still holding this one keep it alive.
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  if (g_instance.get() == this) g_instance.reset();
}

bool ScreenCaptureThread::IsCapturingFor(const VideoCapturer* owner) const {
  std::lock_guard<std::mutex> lock(capture_lock_);
  return owner != nullptr && owner_ == owner && IsRunning();
}

void ScreenCaptureThread::Run() {
  std::unique_lock<std::mutex> lock(capture_lock_);
  if (!owner_ || !desktop_capturer_) return;
  desktop_capturer_->Start(this);
  desktop_capturer_->CaptureFrame();
  lock.unlock();
  Post(this, kCaptureMessage);
  ProcessMessages(kForever);
}

void ScreenCaptureThread::OnMessage(rtc::Message* msg) {
  if (msg->message_id != kCaptureMessage) return;
  std::lock_guard<std::mutex> lock(capture_lock_);
  if (!owner_) return;
  desktop_capturer_->CaptureFrame();
  // Paced from the end of this capture, so a slow conversion never queues captures up.
  PostDelayed(capture_interval_ms_, this, kCaptureMessage);
}

void ScreenCaptureThread::OnCaptureResult(webrtc::DesktopCapturer::Result result,
                                          std::unique_ptr<webrtc::DesktopFrame> frame) {
  // capture_lock_ is held: this runs inside CaptureFrame.
  if (result != webrtc::DesktopCapturer::Result::SUCCESS) {
    RTC_LOG(LS_ERROR) << "Failed to cpature one screen frame.";
    return;
  }
  if (!frame) {
    RTC_LOG(LS_ERROR) << "Invalid screen data";
    return;
  }
  const int64_t now = NowMs();
  rtc::scoped_refptr<webrtc::I420Buffer> buffer;
  if (frame->updated_region().is_empty() && last_frame_) {
    if (now - last_delivery_ms_ < kStillRefreshMs) return;
    // Nothing changed: the last picture is still the screen; no conversion needed.
    buffer = last_frame_;
  } else {
    // Every frame that changed passes through here, so its region is what changed since the
    // frame converted before it.
    buffer = converter_.Convert(*frame, requested_width_, requested_height_,
                                &frame->updated_region());
    if (!buffer) return;
    last_frame_ = buffer;
  }
  last_delivery_ms_ = now;
  const int width = buffer->width();
  const int height = buffer->height();
  owner_->OnFrame(webrtc::VideoFrame(std::move(buffer), 0, now, webrtc::kVideoRotation_0), width,
                  height);
}

}  // namespace cricket

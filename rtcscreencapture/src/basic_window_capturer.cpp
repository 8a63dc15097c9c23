/*
 * Captures one chosen window on a thread of its own and passes the converted frames to the
 * capturer's OnFrame. Start creates the thread, which handles a capture message and then posts
 * itself the next one after a delay, until Stop ends it. The desktop capturer is shared with the
 * callers that list and pick windows, so window_capturer_mutex_ guards the calls to it. That a
 * window has been picked reaches the thread at construction or by message.
 */
#include "rtcscreencapture/include/basic_window_capturer.h"

#include <chrono>
#include <utility>

#include "webrtc/base/logging.h"

namespace cricket {

// Captures the selected window every 33 ms and hands the frames to the capturer.
class BasicWindowCapturer::BasicWindowCaptureThread : public rtc::Thread,
                                                      public rtc::MessageHandler,
                                                      public webrtc::DesktopCapturer::Callback {
 public:
  static constexpr uint32_t kSelectMessage = 1;
  static constexpr uint32_t kCaptureMessage = 2;
  static constexpr int kCaptureIntervalMs = 33;

  BasicWindowCaptureThread(BasicWindowCapturer* owner, bool selected)
      : owner_(owner), selected_(selected) {}
  // Joins before the members go, since the loop still uses them.
  ~BasicWindowCaptureThread() override { Stop(); }

  bool finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
  }

 private:
  void Run() override {
    if (owner_) {
      {
        std::lock_guard<std::mutex> lock(owner_->window_capturer_mutex_);
        owner_->window_capturer_->Start(this);
      }
      // The first message starts the chain; each one handled posts its successor, so no more than
      // one capture is ever queued.
      Post(this, kCaptureMessage);
      ProcessMessages(kForever);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Set once the loop has ended, so that IsRunning turns false even while the thread object
    // still exists.
    finished_ = true;
  }

  void OnMessage(rtc::Message* msg) override {
    if (msg->message_id == kSelectMessage) {
      std::lock_guard<std::mutex> lock(mutex_);
      selected_ = true;
      return;
    }
    if (msg->message_id != kCaptureMessage) return;
    if (!owner_) {
      Quit();
      return;
    }
    bool selected = false;
    {
      // The flag is copied and mutex_ released before the capturer's lock is taken, so the two are
      // never held together.
      std::lock_guard<std::mutex> lock(mutex_);
      selected = selected_;
    }
    if (selected) {
      std::lock_guard<std::mutex> lock(owner_->window_capturer_mutex_);
      owner_->window_capturer_->CaptureFrame();
    }
    // The delay counts from the end of the capture: one that takes 10 ms gives a frame about every
    // 43 ms. The chain goes on while no window is selected.
    PostDelayed(kCaptureIntervalMs, this, kCaptureMessage);
  }

  void OnCaptureResult(webrtc::DesktopCapturer::Result result,
                       std::unique_ptr<webrtc::DesktopFrame> frame) override {
    if (result != webrtc::DesktopCapturer::Result::SUCCESS || !frame) {
      RTC_LOG(LS_ERROR) << "Failed to capture one Window frame";
      return;
    }
    // A window goes out at its own size.
    rtc::scoped_refptr<webrtc::I420Buffer> buffer =
        converter_.Convert(*frame, frame->size().width, frame->size().height);
    if (!buffer) return;
    // Read before the buffer is moved into the frame, because the order in which call arguments
    // are evaluated is not fixed.
    const int width = buffer->width();
    const int height = buffer->height();
    const int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    owner_->OnFrame(webrtc::VideoFrame(std::move(buffer), 0, now_ms, webrtc::kVideoRotation_0),
                    width, height);
  }

  BasicWindowCapturer* const owner_;
  mutable std::mutex mutex_;
  bool selected_;
  bool finished_ = false;
  FrameConverter converter_;
};

BasicWindowCapturer::BasicWindowCapturer(const webrtc::DesktopCaptureOptions& options)
    : window_capturer_(webrtc::DesktopCapturer::CreateWindowCapturer(options)), options_(options) {}

BasicWindowCapturer::~BasicWindowCapturer() { Stop(); }

CaptureState BasicWindowCapturer::Start(const VideoFormat& capture_format) {
  if (IsRunning()) {
    RTC_LOG(LS_ERROR) << "Basic Window Capturerer is already running";
    return CS_FAILED;
  }
  if (!window_capturer_) {
    RTC_LOG(LS_ERROR) << "Desktop capturer creation failed, not able to start it";
    return CS_FAILED;
  }
  SetCaptureFormat(&capture_format);
  bool selected = false;
  {
    std::lock_guard<std::mutex> lock(window_capturer_mutex_);
    selected = window_selected_;
  }
  // A window picked before Start found no thread to post to, so the choice is passed in here.
  window_capture_thread_ = std::make_unique<BasicWindowCaptureThread>(this, selected);
  if (window_capture_thread_->Start()) {
    RTC_LOG(LS_INFO) << "Window capture thread started";
    return CS_RUNNING;
  }
  window_capture_thread_.reset();
  RTC_LOG(LS_ERROR) << "Window capture thread failed to start";
  return CS_FAILED;
}

void BasicWindowCapturer::Stop() {
  if (window_capture_thread_) {
    // Waits for the thread to end, so this must not be called from the capture thread itself.
    window_capture_thread_->Stop();
    window_capture_thread_.reset();
    RTC_LOG(LS_INFO) << "Window capture thread stopped";
  }
  SetCaptureFormat(nullptr);
}

bool BasicWindowCapturer::IsRunning() {
  return window_capture_thread_ && !window_capture_thread_->finished();
}

bool BasicWindowCapturer::GetPreferredFourccs(std::vector<uint32_t>* fourccs) {
  return AppendFirstSupportedFourcc(fourccs);
}

void BasicWindowCapturer::SetupSupportedFormats() {
  SetSupportedFormats(
      {VideoFormat(capture_width_, capture_height_, VideoFormat::kMinimumInterval, FOURCC_I420)});
}

bool BasicWindowCapturer::GetWindowList(std::map<intptr_t, std::string>* windows) {
  if (!window_capturer_) {
    RTC_LOG(LS_ERROR) << "No window capturer.";
    return false;
  }
  webrtc::DesktopCapturer::SourceList sources;
  bool listed = false;
  {
    std::lock_guard<std::mutex> lock(window_capturer_mutex_);
    listed = window_capturer_->GetSourceList(&sources);
  }
  if (!listed) {
    RTC_LOG(LS_ERROR) << "No window available for capture";
    return false;
  }
  // Cleared only after the listing succeeded; a failure leaves the caller's map as it was.
  windows->clear();
  for (const auto& source : sources) (*windows)[source.id] = source.title;
  return true;
}

bool BasicWindowCapturer::SetCaptureWindow(intptr_t window_id) {
  if (!window_capturer_) {
    RTC_LOG(LS_ERROR) << "No window capturer.";
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(window_capturer_mutex_);
    // A refused window leaves window_selected_ unchanged, so an earlier choice still counts.
    if (!window_capturer_->SelectSource(window_id)) return false;
    window_selected_ = true;
    // The result is ignored: the selection stands even when the window cannot be brought to the
    // front.
    window_capturer_->FocusOnSelectedSource();
  }
  // Only the first such message changes anything in the thread; a later pick takes effect through
  // the shared capturer at the next capture.
  if (window_capture_thread_) {
    window_capture_thread_->Post(window_capture_thread_.get(),
                                 BasicWindowCaptureThread::kSelectMessage);
  }
  return true;
}

}  // namespace cricket

/*
 * Feeds captured video to sinks through a capturer that runs only while it is needed, and wraps
 * such a source in a track with an id and an on/off flag. Sinks go straight to the capturer, and a
 * count kept beside it decides when to start and stop. One non-recursive mutex is held across the
 * calls into the capturer, so a capturer must not call back into its source from within them.
 */
#include "webrtc/video_track.h"

#include <utility>

#include "webrtc/base/logging.h"

namespace webrtc {

rtc::scoped_refptr<VideoTrackSource> VideoTrackSource::Create(
    std::unique_ptr<cricket::VideoCapturer> capturer) {
  return rtc::scoped_refptr<VideoTrackSource>(
      new rtc::RefCountedObject<VideoTrackSource>(std::move(capturer)));
}

VideoTrackSource::VideoTrackSource(std::unique_ptr<cricket::VideoCapturer> capturer)
    : capturer_(std::move(capturer)) {}

VideoTrackSource::~VideoTrackSource() {
  if (capturer_ && capturer_->IsRunning()) capturer_->Stop();
}

bool VideoTrackSource::is_screencast() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return capturer_ && capturer_->IsScreencast();
}

int VideoTrackSource::framerate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!capturer_) return 30;
  const cricket::VideoFormat* format = capturer_->GetCaptureFormat();
  int fps = format ? cricket::VideoFormat::IntervalToFps(format->interval) : 0;
  // 15 stays 15, while 0 or 120 becomes 30, not the nearest bound.
  return fps > 0 && fps <= 60 ? fps : 30;
}

bool VideoTrackSource::GetOutputSize(int* width, int* height) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without a capturer this returns false and leaves both outputs untouched, so callers set them
  // beforehand.
  return capturer_ && capturer_->GetOutputSize(width, height);
}

void VideoTrackSource::AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>* sink,
                                       const rtc::VideoSinkWants& wants) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!capturer_) return;
  // Registered before the start, so that the first frame already has a receiver.
  capturer_->AddOrUpdateSink(sink, wants);
  ++sinks_;
  if (capturer_->IsRunning()) return;
  cricket::VideoFormat format;
  const auto* formats = capturer_->GetSupportedFormats();
  if (formats && !formats->empty()) format = formats->front();
  // A shorter interval means a higher rate: 60 fps is slowed to 30, 15 fps stays.
  if (format.interval < cricket::VideoFormat::FpsToInterval(30)) {
    format.interval = cricket::VideoFormat::FpsToInterval(30);
  }
  if (capturer_->Start(format) == cricket::CS_FAILED) {
    RTC_LOG(LS_ERROR) << "The video capturer failed to start";
  }
}

void VideoTrackSource::RemoveSink(rtc::VideoSinkInterface<VideoFrame>* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!capturer_) return;
  capturer_->RemoveSink(sink);
  // The check for a positive count keeps an unmatched removal from driving it negative.
  if (sinks_ > 0 && --sinks_ == 0 && capturer_->IsRunning()) capturer_->Stop();
}

rtc::scoped_refptr<VideoTrack> VideoTrack::Create(
    const std::string& id, rtc::scoped_refptr<VideoTrackSourceInterface> source) {
  return rtc::scoped_refptr<VideoTrack>(
      new rtc::RefCountedObject<VideoTrack>(id, std::move(source)));
}

VideoTrack::VideoTrack(std::string id, rtc::scoped_refptr<VideoTrackSourceInterface> source)
    : id_(std::move(id)), source_(std::move(source)) {}

bool VideoTrack::enabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

bool VideoTrack::set_enabled(bool enable) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only stores the flag; the source keeps capturing.
  enabled_ = enable;
  return true;
}

}  // namespace webrtc

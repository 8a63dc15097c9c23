/*
 * Chooses capture formats and fans captured frames out to registered sinks. One mutex guards the
 * sink list for registration, removal and delivery alike.
 */
#include "webrtc/video_capturer.h"

#include <algorithm>
#include <cstdlib>

namespace cricket {

bool VideoCapturer::GetBestCaptureFormat(const VideoFormat& desired, VideoFormat* best_format) {
  if (supported_formats_.empty() || !best_format) return false;
  auto distance = [&desired](const VideoFormat& format) {
    return std::abs(format.width - desired.width) + std::abs(format.height - desired.height);
  };
  *best_format = *std::min_element(
      supported_formats_.begin(), supported_formats_.end(),
      [&](const VideoFormat& a, const VideoFormat& b) { return distance(a) < distance(b); });
  // The longer interval wins, so a 60 fps format asked for 30 fps is returned at 30.
  best_format->interval = std::max(best_format->interval, desired.interval);
  return true;
}

void VideoCapturer::AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink,
                                    const rtc::VideoSinkWants& wants) {
  {
    std::lock_guard<std::mutex> lock(sinks_mutex_);
    auto it = std::find_if(sinks_.begin(), sinks_.end(),
                           [sink](const auto& entry) { return entry.first == sink; });
    if (it == sinks_.end()) {
      sinks_.emplace_back(sink, wants);
    } else {
      it->second = wants;
    }
  }
  // Called with the lock released, and with this sink's wants only, not a combination over all
  // sinks.
  OnSinkWantsChanged(wants);
}

void VideoCapturer::RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) {
  std::lock_guard<std::mutex> lock(sinks_mutex_);
  std::erase_if(sinks_, [sink](const auto& entry) { return entry.first == sink; });
}

void VideoCapturer::OnFrame(const webrtc::VideoFrame& frame, int, int) {
  // Under the lock, so that a removed sink gets no frame after RemoveSink returns.
  std::lock_guard<std::mutex> lock(sinks_mutex_);
  // The mutex is not recursive, so a sink must not add or remove sinks from inside its OnFrame.
  for (const auto& entry : sinks_) entry.first->OnFrame(frame);
}

}  // namespace cricket

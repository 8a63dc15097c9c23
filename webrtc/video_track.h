#pragma once

// The screen's video source (owning its capturer) and the track over it.

#include <memory>
#include <mutex>
#include <string>

#include "webrtc/base/ref_count.h"
#include "webrtc/media_stream_interface.h"
#include "webrtc/video_capturer.h"

namespace webrtc {

// Starts its capturer when the first sink arrives and stops it when the last one goes or
// the source is destroyed.
class VideoTrackSource : public VideoTrackSourceInterface {
 public:
  // Takes the capturer; null gives a source that never delivers.
  static rtc::scoped_refptr<VideoTrackSource> Create(
      std::unique_ptr<cricket::VideoCapturer> capturer);

  bool is_screencast() const override;
  // Any thread.
  void AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>* sink,
                       const rtc::VideoSinkWants& wants) override;
  void RemoveSink(rtc::VideoSinkInterface<VideoFrame>* sink) override;

  // The capturer's frame rate, from its capture format; 30 when it gives none.
  int framerate() const override;
  // The capturer's.
  bool GetOutputSize(int* width, int* height) const override;

 protected:
  explicit VideoTrackSource(std::unique_ptr<cricket::VideoCapturer> capturer);
  ~VideoTrackSource() override;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<cricket::VideoCapturer> capturer_;
  int sinks_ = 0;
};

class VideoTrack : public VideoTrackInterface {
 public:
  static rtc::scoped_refptr<VideoTrack> Create(
      const std::string& id, rtc::scoped_refptr<VideoTrackSourceInterface> source);

  std::string kind() const override { return kVideoKind; }
  std::string id() const override { return id_; }
  bool enabled() const override;
  bool set_enabled(bool enable) override;
  VideoTrackSourceInterface* GetSource() const override { return source_.get(); }

 protected:
  VideoTrack(std::string id, rtc::scoped_refptr<VideoTrackSourceInterface> source);
  ~VideoTrack() override = default;

 private:
  const std::string id_;
  rtc::scoped_refptr<VideoTrackSourceInterface> source_;
  mutable std::mutex mutex_;
  bool enabled_ = true;
};

}  // namespace webrtc

#pragma once

#include <memory>
#include <vector>

#include "webrtc/video_capturer.h"

// The screen capturer as handed to the video source, which owns it from then on. The session
// controller keeps only a weak hold on it, so the next share can wait for it to stop without
// touching it after the source has destroyed it.
class SessionCapturer : public cricket::VideoCapturer {
 public:
  // What the controller keeps: lockable while the capturer exists.
  using Hold = std::weak_ptr<cricket::VideoCapturer>;

  // Takes the capturer; null capturer is not allowed.
  explicit SessionCapturer(std::unique_ptr<cricket::VideoCapturer> capturer);
  ~SessionCapturer() override;

  Hold hold() const { return inner_; }

  bool GetBestCaptureFormat(const cricket::VideoFormat& desired,
                            cricket::VideoFormat* best_format) override;
  cricket::CaptureState Start(const cricket::VideoFormat& capture_format) override;
  void Stop() override;
  bool IsRunning() override;
  bool GetApplyRotation() override;
  bool IsScreencast() const override;
  void OnSinkWantsChanged(const rtc::VideoSinkWants& wants) override;
  bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) override;
  bool GetOutputSize(int* width, int* height) const override;
  void AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink,
                       const rtc::VideoSinkWants& wants) override;
  void RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) override;

 private:
  // Shared only so that hold() can observe its life; this object is the one owner.
  std::shared_ptr<cricket::VideoCapturer> inner_;
};

#pragma once

// The capturer base that the video source drives, and the sink/source interfaces frames
// travel through.

#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "webrtc/video_frame.h"

namespace rtc {

struct VideoSinkWants {
  bool rotation_applied = false;
  int max_pixel_count = INT_MAX;
  std::optional<int> target_pixel_count;
  int max_framerate_fps = INT_MAX;
};

template <typename VideoFrameT>
class VideoSinkInterface {
 public:
  virtual ~VideoSinkInterface() = default;
  // The source's delivery thread.
  virtual void OnFrame(const VideoFrameT& frame) = 0;
};

template <typename VideoFrameT>
class VideoSourceInterface {
 public:
  virtual ~VideoSourceInterface() = default;
  // Any thread. The sink is not owned; it must be removed before it goes away.
  virtual void AddOrUpdateSink(VideoSinkInterface<VideoFrameT>* sink,
                               const VideoSinkWants& wants) = 0;
  virtual void RemoveSink(VideoSinkInterface<VideoFrameT>* sink) = 0;
};

}  // namespace rtc

namespace cricket {

constexpr uint32_t FOURCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr uint32_t FOURCC_I420 = FOURCC('I', '4', '2', '0');
constexpr uint32_t FOURCC_RGBA = FOURCC('R', 'G', 'B', 'A');

struct VideoFormat {
  // The shortest frame interval, in nanoseconds (10000 frames per second).
  static constexpr int64_t kMinimumInterval = 100000;

  VideoFormat() = default;
  VideoFormat(int w, int h, int64_t interval_ns, uint32_t cc)
      : width(w), height(h), interval(interval_ns), fourcc(cc) {}

  static int64_t FpsToInterval(int fps) { return fps > 0 ? 1000000000 / fps : kMinimumInterval; }
  static int IntervalToFps(int64_t interval_ns) {
    return interval_ns > 0 ? static_cast<int>(1000000000 / interval_ns) : 0;
  }

  int width = 0;
  int height = 0;
  int64_t interval = 0;
  uint32_t fourcc = 0;
};

enum CaptureState { CS_STOPPED, CS_STARTING, CS_RUNNING, CS_FAILED };

// Owned by the video source once handed to it. Start, Stop and IsRunning come from the
// source's thread; frames arrive on the capturer's own thread.
class VideoCapturer : public rtc::VideoSourceInterface<webrtc::VideoFrame> {
 public:
  VideoCapturer() = default;
  ~VideoCapturer() override = default;

  // The supported format closest to desired; false when there is none.
  virtual bool GetBestCaptureFormat(const VideoFormat& desired, VideoFormat* best_format);
  virtual CaptureState Start(const VideoFormat& capture_format) = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() = 0;
  virtual bool GetApplyRotation() { return false; }
  virtual bool IsScreencast() const = 0;
  // Asks the capturer to capture at width x height itself; false when it cannot (then the
  // frames keep the size it chose).
  virtual bool ApplyVideoCaptureResolution(int /*width*/, int /*height*/) { return false; }
  virtual void OnSinkWantsChanged(const rtc::VideoSinkWants&) {}
  virtual bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) = 0;
  // Any thread. The size every frame will have, when the capturer knows it before the first
  // frame (the encoder can then be set up while the capture starts); false otherwise.
  virtual bool GetOutputSize(int* /*width*/, int* /*height*/) const { return false; }

  const std::vector<VideoFormat>* GetSupportedFormats() const { return &supported_formats_; }
  void SetSupportedFormats(const std::vector<VideoFormat>& formats) {
    supported_formats_ = formats;
  }
  const VideoFormat* GetCaptureFormat() const {
    return capture_format_ ? &*capture_format_ : nullptr;
  }
  void SetCaptureFormat(const VideoFormat* format) {
    capture_format_ = format ? std::optional<VideoFormat>(*format) : std::nullopt;
  }

  void AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink,
                       const rtc::VideoSinkWants& wants) override;
  void RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) override;

  // The frame entry: hands the frame to every sink, on the calling (capture) thread.
  // orig_width/orig_height: the frame's source size.
  void OnFrame(const webrtc::VideoFrame& frame, int orig_width, int orig_height);

 private:
  std::mutex sinks_mutex_;
  std::vector<std::pair<rtc::VideoSinkInterface<webrtc::VideoFrame>*, rtc::VideoSinkWants>> sinks_;
  std::vector<VideoFormat> supported_formats_;
  std::optional<VideoFormat> capture_format_;
};

}  // namespace cricket

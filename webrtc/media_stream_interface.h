#pragma once

// Tracks and their sources, as the session controller and the main window see them.

#include <string>
#include <vector>

#include "webrtc/base/ref_count.h"
#include "webrtc/video_capturer.h"

namespace webrtc {

class MediaStreamTrackInterface : public rtc::RefCountInterface {
 public:
  static constexpr char kVideoKind[] = "video";
  static constexpr char kAudioKind[] = "audio";

  virtual std::string kind() const = 0;
  virtual std::string id() const = 0;
  virtual bool enabled() const = 0;
  virtual bool set_enabled(bool enable) = 0;
};

// A source of frames for video tracks; sinks registered here get them on the capture thread.
class VideoTrackSourceInterface : public rtc::RefCountInterface,
                                  public rtc::VideoSourceInterface<VideoFrame> {
 public:
  virtual bool is_screencast() const = 0;
  // The most frames per second the source delivers while it runs.
  virtual int framerate() const { return 30; }
  // The size every frame will have, when known before the first frame; false otherwise.
  virtual bool GetOutputSize(int* /*width*/, int* /*height*/) const { return false; }
};

class VideoTrackInterface : public MediaStreamTrackInterface {
 public:
  virtual VideoTrackSourceInterface* GetSource() const = 0;
};

class MediaStreamInterface : public rtc::RefCountInterface {
 public:
  virtual std::string id() const = 0;
};

// What the remote side sends; a send-only share never makes one.
class RtpReceiverInterface : public rtc::RefCountInterface {
 public:
  virtual rtc::scoped_refptr<MediaStreamTrackInterface> track() const = 0;
  virtual std::string id() const = 0;
};

}  // namespace webrtc

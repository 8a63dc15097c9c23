#pragma once

// The base of the screen and window capturers handed to the video source.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "webrtc/video_capturer.h"

namespace cricket {

class BasicDesktopCapturer : public VideoCapturer {
 public:
  ~BasicDesktopCapturer() override = default;

  // The source's thread. The base runs nothing: it answers running and does nothing on Stop.
  CaptureState Start(const VideoFormat& capture_format) override;
  void Stop() override {}
  bool IsRunning() override { return false; }
  bool IsScreencast() const override { return true; }
  bool ApplyVideoCaptureResolution(int width, int height) override = 0;
  bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) override = 0;

  // The formats the capturer offers (the base offers none).
  virtual void SetupSupportedFormats() {}
  // Window capturers: the windows by id with their titles, and the window to capture.
  virtual bool GetWindowList(std::map<intptr_t, std::string>* windows);
  virtual bool SetCaptureWindow(intptr_t window_id);

 protected:
  // Both capturers' GetPreferredFourccs: false without a list or without a supported format,
  // else appends the first supported format's fourcc.
  bool AppendFirstSupportedFourcc(std::vector<uint32_t>* fourccs) const;
};

}  // namespace cricket

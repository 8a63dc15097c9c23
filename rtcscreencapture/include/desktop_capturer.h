#pragma once

// The desktop capturer interface: a screen or a window, read on demand, each result reported
// to a callback before CaptureFrame returns.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtcscreencapture/include/desktop_capture_options.h"
#include "rtcscreencapture/include/desktop_frame.h"

namespace webrtc {

class DesktopCapturer {
 public:
  enum class Result {
    SUCCESS,
    // Nothing this time (a frame could not be had); the next capture may work.
    ERROR_TEMPORARY,
    // The capturer cannot capture any more.
    ERROR_PERMANENT,
  };

  class Callback {
   public:
    // The capturing thread. frame is null unless result is SUCCESS.
    virtual void OnCaptureResult(Result result, std::unique_ptr<DesktopFrame> frame) = 0;

   protected:
    virtual ~Callback() = default;
  };

  using SourceId = intptr_t;
  struct Source {
    SourceId id = 0;
    std::string title;
  };
  using SourceList = std::vector<Source>;

  virtual ~DesktopCapturer() = default;

  // The capturing thread, once before the first CaptureFrame. The callback is not owned.
  virtual void Start(Callback* callback) = 0;
  // The capturing thread. Reports one result to the callback before it returns.
  virtual void CaptureFrame() = 0;

  // Screen capturers: whether each frame is a view of one kept buffer (on, the default) or a
  // buffer handed over to the callback, the next capture taking a new one.
  virtual void SetSharedFrames(bool) {}

  // Window capturers: the windows that can be captured (false when they cannot be listed),
  // the one to capture (false when it does not exist), and raising it to the front.
  virtual bool GetSourceList(SourceList* sources);
  virtual bool SelectSource(SourceId id);
  virtual bool FocusOnSelectedSource();

  // The calling thread. Null when the options have no display or the display cannot serve.
  static std::unique_ptr<DesktopCapturer> CreateScreenCapturer(
      const DesktopCaptureOptions& options);
  static std::unique_ptr<DesktopCapturer> CreateWindowCapturer(
      const DesktopCaptureOptions& options);
};

}  // namespace webrtc

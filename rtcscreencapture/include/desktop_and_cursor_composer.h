#pragma once

// Draws the mouse cursor into the frames of another capturer. The cursor is drawn into the
// frame's own pixels for the time the callback holds the frame and taken out again when the
// frame goes, so a kept buffer never carries an old cursor into the next capture.

#include <memory>

#include "rtcscreencapture/include/desktop_capturer.h"
#include "rtcscreencapture/include/mouse_cursor_monitor_x11.h"

namespace webrtc {

class DesktopAndCursorComposer : public DesktopCapturer, public DesktopCapturer::Callback {
 public:
  // The calling thread. Without a cursor (no XFIXES) the frames pass unchanged.
  DesktopAndCursorComposer(std::unique_ptr<DesktopCapturer> desktop_capturer,
                           const DesktopCaptureOptions& options);
  ~DesktopAndCursorComposer() override;

  void Start(DesktopCapturer::Callback* callback) override;
  void CaptureFrame() override;
  void SetSharedFrames(bool share_frames) override;
  bool GetSourceList(SourceList* sources) override;
  bool SelectSource(SourceId id) override;
  bool FocusOnSelectedSource() override;

 private:
  // The wrapped capturer's result: the cursor goes in, the frame goes on.
  void OnCaptureResult(Result result, std::unique_ptr<DesktopFrame> frame) override;

  std::unique_ptr<DesktopCapturer> desktop_capturer_;
  std::unique_ptr<MouseCursorMonitorX11> cursor_monitor_;
  DesktopCapturer::Callback* callback_ = nullptr;
  // Where the cursor was drawn last, and its shape then, to mark moves as changes.
  DesktopRect last_cursor_rect_;
  uint64_t last_shape_serial_ = 0;
};

}  // namespace webrtc

#pragma once

// The mouse cursor of the X screen (shape and position) from XFixes.

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

#include "rtcscreencapture/include/desktop_capture_options.h"
#include "rtcscreencapture/include/desktop_frame.h"
#include "rtcscreencapture/include/xcb_pending_reply.h"

namespace webrtc {

// A cursor shape: premultiplied 32-bit pixels and the hot spot within them.
struct MouseCursor {
  std::unique_ptr<DesktopFrame> image;
  DesktopVector hotspot;
};

class MouseCursorMonitorX11 {
 public:
  // The calling thread; used on one thread at a time afterwards. Null when the options carry
  // no display or the X server has no XFIXES extension.
  static std::unique_ptr<MouseCursorMonitorX11> Create(const DesktopCaptureOptions& options);

  // Asks for the current cursor without waiting for it, so the answer can share a round trip
  // with other requests; TakeCursor reads it (false when the server gave none or nothing was
  // asked: the last cursor is kept).
  void AskCursor();
  bool TakeCursor();
  // The last cursor read (null before the first), its position in screen pixels, and a number
  // that changes whenever the shape does.
  const MouseCursor* cursor() const { return cursor_.get(); }
  const DesktopVector& position() const { return position_; }
  uint64_t shape_serial() const { return shape_serial_; }

 private:
  explicit MouseCursorMonitorX11(const DesktopCaptureOptions& options);

  DesktopCaptureOptions options_;
  Display* display_;
  XcbPendingReply asked_;
  std::unique_ptr<MouseCursor> cursor_;
  DesktopVector position_;
  uint64_t shape_serial_ = 0;
};

}  // namespace webrtc

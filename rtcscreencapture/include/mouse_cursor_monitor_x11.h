#pragma once

// The mouse cursor of the X screen (shape and position) from XFixes, asked for only when the
// events say it changed: XFixes cursor notices for the shape, XInput 2 raw motion for the
// position. A still cursor costs the server nothing between the once-a-second checks.

#include <X11/Xlib.h>

#include <chrono>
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
  // A warp by a program moves the pointer without raw motion; it is seen this late at most.
  static constexpr std::chrono::seconds kRecheckInterval{1};

  // The calling thread; used on one thread at a time afterwards. Null when the options carry
  // no display or the X server has no XFIXES extension. Without XInput 2 the position is asked
  // at every capture.
  static std::unique_ptr<MouseCursorMonitorX11> Create(const DesktopCaptureOptions& options);

  // Asks for what the events that have arrived say changed (the shape with its position after
  // a cursor notice or a recheck, else the position after pointer motion) without waiting for
  // it, so the answer can share a round trip with other requests; nothing for a still cursor.
  // TakeCursor reads it (false when nothing was asked or the server gave none: the last cursor
  // is kept).
  void AskCursor();
  bool TakeCursor();
  // The last cursor read (null before the first), its position in screen pixels, and a number
  // that changes whenever the shape does.
  const MouseCursor* cursor() const { return cursor_.get(); }
  const DesktopVector& position() const { return position_; }
  uint64_t shape_serial() const { return shape_serial_; }

 private:
  MouseCursorMonitorX11(const DesktopCaptureOptions& options, int xfixes_event_base);
  // Raw motion of every master pointer, when the server has XInput 2.1 or later (earlier
  // versions hold raw events back while another client grabs the pointer).
  bool FollowMotion();
  bool TakeImage();
  bool TakePosition();

  DesktopCaptureOptions options_;
  Display* display_;
  Window root_;
  bool follows_motion_ = false;
  // What the events said since the last ask; both set at first, so the first capture asks.
  bool shape_changed_ = true;
  bool moved_ = true;
  std::chrono::steady_clock::time_point last_image_ask_;
  XcbPendingReply asked_image_;
  XcbPendingReply asked_position_;
  std::unique_ptr<MouseCursor> cursor_;
  DesktopVector position_;
  uint64_t shape_serial_ = 0;
  SharedXDisplay::EventSubscription cursor_events_;
  SharedXDisplay::EventSubscription motion_events_;
};

}  // namespace webrtc

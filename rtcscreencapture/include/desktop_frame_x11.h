#pragma once

// A desktop frame over an MIT-SHM segment that the X server writes the root window into.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

#include "rtcscreencapture/include/desktop_frame.h"
#include "rtcscreencapture/include/shared_x_display.h"
#include "rtcscreencapture/include/xcb_pending_reply.h"

namespace webrtc {

class DesktopFrameX11 : public DesktopFrame {
 public:
  // Capture thread. A frame of size for the default screen of x_display, or null when the
  // segment cannot be had after the allocation retries or the screen's pixel format is not
  // 32-bit blue-green-red. The frame keeps x_display open while it lives.
  static std::unique_ptr<DesktopFrameX11> Create(std::shared_ptr<SharedXDisplay> x_display,
                                                 DesktopSize size);
  ~DesktopFrameX11() override;

  // Capture thread. Asks the server to read the whole frame from drawable at (0, 0) and returns
  // at once, so other requests can share the round trip; FinishRead waits for the pixels and
  // is false when the server refused (the drawable is smaller than the frame, e.g. just after
  // a resolution change).
  XcbPendingReply StartRead(Drawable drawable);
  bool FinishRead(XcbPendingReply read);

 private:
  struct ShmSegment;
  struct ImageDestroyer {
    void operator()(XImage* image) const;
  };

  DesktopFrameX11(std::shared_ptr<SharedXDisplay> x_display, std::unique_ptr<ShmSegment> segment,
                  std::unique_ptr<XImage, ImageDestroyer> image, DesktopSize size);

  std::shared_ptr<SharedXDisplay> x_display_;
  std::unique_ptr<ShmSegment> segment_;
  std::unique_ptr<XImage, ImageDestroyer> image_;
};

}  // namespace webrtc

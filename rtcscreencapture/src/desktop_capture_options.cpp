/*
 * Builds default options around one X display, which capturers made from them share.
 */
#include "rtcscreencapture/include/desktop_capture_options.h"

namespace webrtc {

DesktopCaptureOptions DesktopCaptureOptions::CreateDefault() {
  DesktopCaptureOptions options;
  options.set_x_display(SharedXDisplay::CreateDefault());
  return options;
}

}  // namespace webrtc

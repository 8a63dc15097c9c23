#pragma once

// The one entry point of the screen-capture library: a capture request in, a capturer that
// the video source can own out.

#include <memory>

#include "rtcscreencapture/include/desktop_capture_options.h"
#include "rtcscreencapture/include/desktop_parameters.h"
#include "webrtc/video_capturer.h"

namespace cricket {

// The options for a capture mode: never the magnifier or DXGI paths nor visual-effect
// switching; changed-region detection except for modes 1, 2 and 8. Opens a display
// connection for the capturer (none when the display cannot be opened).
webrtc::DesktopCaptureOptions DesktopCaptureOptionsForMode(int capture_mode);

// The UI thread. A screen capturer for capture type 1, else a window capturer, with its
// supported formats set up. Always a capturer; one without a display delivers no frames.
std::unique_ptr<VideoCapturer> CreateDesktopCapturer(const DesktopParameters& parameters);

}  // namespace cricket

/*
 * Turns a capture mode and type into a video capturer: the mode picks the options, the type picks
 * screen or window capture, and the supported formats are set up before the capturer is handed
 * out.
 */
#include "rtcscreencapture/include/desktop_capturer_factory.h"

#include "rtcscreencapture/include/basic_screen_capturer.h"
#include "rtcscreencapture/include/basic_window_capturer.h"

namespace cricket {

webrtc::DesktopCaptureOptions DesktopCaptureOptionsForMode(int capture_mode) {
  webrtc::DesktopCaptureOptions options = webrtc::DesktopCaptureOptions::CreateDefault();
  options.set_disable_effects(false);
  switch (capture_mode) {
    case 1:
    case 2:
    case 8:
      break;
    case 4:
      options.set_detect_updated_region(true);
      break;
    // Other modes, such as 0 or 3, get change detection like mode 4, with the magnification and
    // DirectX options off as well.
    default:
      options.set_allow_magnification_api(false);
      options.set_allow_directx_capturer(false);
      options.set_detect_updated_region(true);
      break;
  }
  return options;
}

std::unique_ptr<VideoCapturer> CreateDesktopCapturer(const DesktopParameters& parameters) {
  const webrtc::DesktopCaptureOptions options =
      DesktopCaptureOptionsForMode(parameters.capture_mode);
  std::unique_ptr<BasicDesktopCapturer> capturer;
  if (parameters.capture_type == DesktopParameters::kCaptureTypeScreen) {
    capturer = std::make_unique<BasicScreenCapturer>(options, parameters.width, parameters.height,
                                                     parameters.frame_rate);
  } else {
    // Size and frame rate from the parameters go unused for windows.
    capturer = std::make_unique<BasicWindowCapturer>(options);
  }
  capturer->SetupSupportedFormats();
  return capturer;
}

}  // namespace cricket

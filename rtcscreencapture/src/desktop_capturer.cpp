/*
 * Supplies the capturer interface's defaults, which answer false to the source calls for capturers
 * that do not override them, and forwards the two creation calls to the X11 capturers.
 */
#include "rtcscreencapture/include/desktop_capturer.h"

#include "rtcscreencapture/include/screen_capturer_x11.h"
#include "rtcscreencapture/include/window_capturer_x11.h"

namespace webrtc {

bool DesktopCapturer::GetSourceList(SourceList*) { return false; }

bool DesktopCapturer::SelectSource(SourceId) { return false; }

bool DesktopCapturer::FocusOnSelectedSource() { return false; }

std::unique_ptr<DesktopCapturer> DesktopCapturer::CreateScreenCapturer(
    const DesktopCaptureOptions& options) {
  // Null when the options carry no X display.
  return ScreenCapturerX11::Create(options);
}

std::unique_ptr<DesktopCapturer> DesktopCapturer::CreateWindowCapturer(
    const DesktopCaptureOptions& options) {
  return WindowCapturerX11::Create(options);
}

}  // namespace webrtc

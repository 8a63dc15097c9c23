#include "rtcscreencapture/include/basic_desktop_capturer.h"

namespace cricket {

CaptureState BasicDesktopCapturer::Start(const VideoFormat&) { return CS_RUNNING; }

bool BasicDesktopCapturer::GetWindowList(std::map<intptr_t, std::string>*) { return false; }

bool BasicDesktopCapturer::SetCaptureWindow(intptr_t) { return false; }

}  // namespace cricket

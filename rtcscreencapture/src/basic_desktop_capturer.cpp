/*
 * Supplies defaults for the capture sources: starting reports running without doing anything,
 * window listing and selection are refused, and the pixel format offered is that of the first
 * supported format, if there is one.
 */
#include "rtcscreencapture/include/basic_desktop_capturer.h"

namespace cricket {

CaptureState BasicDesktopCapturer::Start(const VideoFormat&) { return CS_RUNNING; }

bool BasicDesktopCapturer::GetWindowList(std::map<intptr_t, std::string>*) { return false; }

bool BasicDesktopCapturer::SetCaptureWindow(intptr_t) { return false; }

bool BasicDesktopCapturer::AppendFirstSupportedFourcc(std::vector<uint32_t>* fourccs) const {
  if (!fourccs) return false;
  const std::vector<VideoFormat>* formats = GetSupportedFormats();
  if (formats->empty()) return false;
  fourccs->push_back(formats->front().fourcc);
  return true;
}

}  // namespace cricket

#include "rtcscreencapture/include/shared_x_display.h"

#include "webrtc/base/logging.h"

namespace webrtc {

std::shared_ptr<SharedXDisplay> SharedXDisplay::Create(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (!display) {
    RTC_LOG(LS_ERROR) << "Unable to open display";
    return nullptr;
  }
  return std::shared_ptr<SharedXDisplay>(new SharedXDisplay(display));
}

}  // namespace webrtc

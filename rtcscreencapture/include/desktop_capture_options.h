#pragma once

// The options a desktop capturer is made from.

#include <memory>

#include "rtcscreencapture/include/shared_x_display.h"

namespace webrtc {

class DesktopCaptureOptions {
 public:
  // The calling thread. The defaults with a display connection of their own (none when the
  // display cannot be opened; capturers made from such options are null).
  static DesktopCaptureOptions CreateDefault();

  const std::shared_ptr<SharedXDisplay>& x_display() const { return x_display_; }
  void set_x_display(std::shared_ptr<SharedXDisplay> x_display) {
    x_display_ = std::move(x_display);
  }

  // Changed regions come from the X server's damage reports rather than the whole frame.
  bool detect_updated_region() const { return detect_updated_region_; }
  void set_detect_updated_region(bool detect) { detect_updated_region_ = detect; }

  // Kept as the capture mode sets them; the X11 capturers have no magnifier or DXGI path and
  // never switch visual effects.
  bool allow_magnification_api() const { return allow_magnification_api_; }
  void set_allow_magnification_api(bool allow) { allow_magnification_api_ = allow; }
  bool allow_directx_capturer() const { return allow_directx_capturer_; }
  void set_allow_directx_capturer(bool allow) { allow_directx_capturer_ = allow; }
  bool disable_effects() const { return disable_effects_; }
  void set_disable_effects(bool disable) { disable_effects_ = disable; }

 private:
  std::shared_ptr<SharedXDisplay> x_display_;
  bool detect_updated_region_ = false;
  bool allow_magnification_api_ = false;
  bool allow_directx_capturer_ = false;
  bool disable_effects_ = true;
};

}  // namespace webrtc

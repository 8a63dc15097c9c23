#pragma once

// One chosen top-level window of the X screen, read with XGetImage.

#include <X11/Xlib.h>

#include <memory>

#include "rtcscreencapture/include/desktop_capturer.h"

namespace webrtc {

class WindowCapturerX11 : public DesktopCapturer {
 public:
  // The calling thread; used on one thread at a time afterwards. Null when the options carry
  // no display.
  static std::unique_ptr<WindowCapturerX11> Create(const DesktopCaptureOptions& options);

  void Start(Callback* callback) override;
  // The selected window's current picture; a temporary error when none is selected or it
  // cannot be read (gone, unmapped).
  void CaptureFrame() override;
  // The mapped top-level windows (the window manager's client list when it keeps one),
  // with their titles.
  bool GetSourceList(SourceList* sources) override;
  // Only a window of the current source list can be selected.
  bool SelectSource(SourceId id) override;
  // Asks the window manager to activate the selected window.
  bool FocusOnSelectedSource() override;

 private:
  explicit WindowCapturerX11(const DesktopCaptureOptions& options);

  DesktopCaptureOptions options_;
  Display* display_;
  Callback* callback_ = nullptr;
  Window selected_ = 0;
};

}  // namespace webrtc

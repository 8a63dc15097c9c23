#pragma once

// The whole X screen (the root window, across all monitors) read through MIT-SHM into one
// kept frame buffer, with changed regions from XDamage.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

#include "rtcscreencapture/include/desktop_capturer.h"
#include "rtcscreencapture/include/x11_resources.h"
#include "rtcscreencapture/include/xcb_pending_reply.h"

namespace webrtc {

class ScreenCapturerX11 : public DesktopCapturer {
 public:
  // The calling thread; the capturer is used on one thread at a time afterwards. Null when
  // the options carry no display.
  static std::unique_ptr<ScreenCapturerX11> Create(const DesktopCaptureOptions& options);
  ~ScreenCapturerX11() override;

  void Start(Callback* callback) override;
  // A frame's changed region is the whole frame after a new buffer, without damage
  // detection and after a failed read; else what the X server reported damaged since the
  // last capture (empty on a still screen, when nothing is read at all).
  void CaptureFrame() override;
  void SetSharedFrames(bool share_frames) override { share_frames_ = share_frames; }

 private:
  explicit ScreenCapturerX11(const DesktopCaptureOptions& options);

  // The root window's size, asked of the server.
  DesktopSize ScreenSize() const;
  // Asks for what was damaged since the last call, only after a damage notice, so a still
  // screen costs no round trip for it; TakeDamage reads the answer (empty when none was asked).
  XcbPendingReply AskDamage();
  DesktopRegion TakeDamage(XcbPendingReply asked);
  DesktopVector ScreenDpi() const;

  DesktopCaptureOptions options_;
  Display* display_;
  Window root_;
  Callback* callback_ = nullptr;
  ScopedXResource<XDamageDestroy> damage_;
  ScopedXResource<XFixesDestroyRegion> damage_parts_;
  bool damage_noticed_ = false;
  // Damage notices and the root's size changes, from the events that have arrived.
  SharedXDisplay::EventSubscription damage_events_;
  SharedXDisplay::EventSubscription root_events_;
  // The screen's size, asked again only after the root window says it changed.
  DesktopSize screen_size_;
  DesktopVector screen_dpi_;
  bool screen_size_known_ = false;
  // The frame queue of one slot; every capture reads into the same buffer.
  std::unique_ptr<SharedDesktopFrame> slot_;
  bool share_frames_ = true;
};

}  // namespace webrtc

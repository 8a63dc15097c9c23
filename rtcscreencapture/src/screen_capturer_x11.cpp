#include "rtcscreencapture/include/screen_capturer_x11.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "rtcscreencapture/include/desktop_frame_x11.h"
#include "webrtc/base/logging.h"
#include "webrtc/video_capturer.h"

namespace webrtc {
namespace {

constexpr uint32_t kCapturerIdX11 = cricket::FOURCC('X', '1', '1', ' ');

}  // namespace

std::unique_ptr<ScreenCapturerX11> ScreenCapturerX11::Create(const DesktopCaptureOptions& options) {
  if (!options.x_display()) return nullptr;
  return std::unique_ptr<ScreenCapturerX11>(new ScreenCapturerX11(options));
}

ScreenCapturerX11::ScreenCapturerX11(const DesktopCaptureOptions& options)
    : options_(options),
      display_(options.x_display()->display()),
      root_(DefaultRootWindow(display_)) {}

ScreenCapturerX11::~ScreenCapturerX11() {
  // The frame, damage and region go before the options let the display go.
  slot_.reset();
  damage_parts_.reset();
  damage_.reset();
}

void ScreenCapturerX11::Start(Callback* callback) {
  callback_ = callback;
  // The root window's ConfigureNotify says when the screen's size changed.
  XSelectInput(display_, root_, StructureNotifyMask);
  root_events_ = options_.x_display()->Subscribe(ConfigureNotify, [this](const XEvent& event) {
    if (event.xconfigure.window == root_) screen_size_known_ = false;
  });
  if (!options_.detect_updated_region()) return;
  int damage_event_base = 0;
  int event_base = 0;
  int error_base = 0;
  int major = 1;
  int minor = 1;
  if (!XDamageQueryExtension(display_, &damage_event_base, &error_base) ||
      !XDamageQueryVersion(display_, &major, &minor)) {
    RTC_LOG(LS_WARNING) << "X server has no DAMAGE extension; every frame counts as changed";
    return;
  }
  major = 2;
  minor = 0;
  if (!XFixesQueryExtension(display_, &event_base, &error_base) ||
      !XFixesQueryVersion(display_, &major, &minor)) {
    RTC_LOG(LS_WARNING) << "X server has no XFIXES extension; every frame counts as changed";
    return;
  }
  damage_ = ScopedXResource<XDamageDestroy>(display_,
                                            XDamageCreate(display_, root_, XDamageReportNonEmpty));
  damage_parts_ =
      ScopedXResource<XFixesDestroyRegion>(display_, XFixesCreateRegion(display_, nullptr, 0));
  damage_events_ = options_.x_display()->Subscribe(
      damage_event_base + XDamageNotify, [this](const XEvent&) { damage_noticed_ = true; });
  damage_noticed_ = true;
}

void ScreenCapturerX11::CaptureFrame() {
  const auto start = std::chrono::steady_clock::now();
  // What has arrived already: no round trip to the server.
  options_.x_display()->ProcessPendingEvents();
  if (!screen_size_known_) {
    screen_size_ = ScreenSize();
    // Read with the size, not per frame: with no resources on the server, Xlib looks for
    // resource files again on every call.
    screen_dpi_ = ScreenDpi();
    screen_size_known_ = true;
  }
  const DesktopSize screen = screen_size_;
  const DesktopRect whole = DesktopRect::MakeSize(screen);

  bool fresh = false;
  if (!slot_ || !slot_->size().equals(screen)) {
    slot_.reset();
    slot_ = SharedDesktopFrame::Wrap(DesktopFrameX11::Create(options_.x_display(), screen));
    fresh = true;
  }
  if (!slot_) {
    RTC_LOG(LS_ERROR) << "Failed to capture screen by X11.";
    // The size is asked again: a failure may come of a size that has just changed.
    screen_size_known_ = false;
    callback_->OnCaptureResult(Result::ERROR_TEMPORARY, nullptr);
    return;
  }

  // A damage notice means the screen changed: what changed and the pixels are asked together,
  // one round trip for both.
  auto* pixels = static_cast<DesktopFrameX11*>(slot_->GetUnderlyingFrame());
  XcbPendingReply damage_reply = AskDamage();
  XcbPendingReply read;
  if (fresh || !damage_ || damage_reply) read = pixels->StartRead(root_);
  DesktopRegion changed = TakeDamage(std::move(damage_reply));
  changed.IntersectWith(whole);
  if (fresh || !damage_) changed.SetRect(whole);
  // A still screen leaves the buffer as it is: it already holds the current picture.
  if (read && !pixels->FinishRead(std::move(read))) {
    RTC_LOG(LS_ERROR) << "Failed to capture screen by X11.";
    // The buffer may be stale now; the next capture starts over with a new one.
    slot_.reset();
    screen_size_known_ = false;
    callback_->OnCaptureResult(Result::ERROR_TEMPORARY, nullptr);
    return;
  }

  std::unique_ptr<DesktopFrame> frame;
  if (share_frames_) {
    frame = slot_->Share();
  } else {
    frame = std::move(slot_);
  }
  *frame->mutable_updated_region() = std::move(changed);
  frame->set_dpi(screen_dpi_);
  frame->set_capture_time_ms(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
  frame->set_capturer_id(kCapturerIdX11);
  callback_->OnCaptureResult(Result::SUCCESS, std::move(frame));
}

DesktopSize ScreenCapturerX11::ScreenSize() const {
  // Asked every time: the root window follows resolution changes, the cached screen size
  // of the connection does not.
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (!XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth)) {
    return DesktopSize();
  }
  return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

XcbPendingReply ScreenCapturerX11::AskDamage() {
  // The server says when the damage becomes non-empty; until it does there is nothing to ask.
  // A notice still on its way is taken at the next capture, and the damage waits for it.
  if (!damage_ || !damage_noticed_) return XcbPendingReply();
  damage_noticed_ = false;
  XDamageSubtract(display_, damage_.get(), None, damage_parts_.get());
  xcb_connection_t* connection = XGetXCBConnection(display_);
  xcb_xfixes_fetch_region_cookie_t cookie =
      xcb_xfixes_fetch_region(connection, static_cast<xcb_xfixes_region_t>(damage_parts_.get()));
  return XcbPendingReply(connection, cookie.sequence);
}

DesktopRegion ScreenCapturerX11::TakeDamage(XcbPendingReply asked) {
  DesktopRegion region;
  XcbReply<xcb_xfixes_fetch_region_reply_t> reply = asked.Take(&xcb_xfixes_fetch_region_reply);
  if (!reply) return region;
  const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(reply.get());
  const int count = xcb_xfixes_fetch_region_rectangles_length(reply.get());
  for (int i = 0; i < count; ++i) {
    region.AddRect(DesktopRect::MakeXYWH(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
  }
  return region;
}

DesktopVector ScreenCapturerX11::ScreenDpi() const {
  // The desktop's own DPI setting, as the rest of the program reads it.
  const char* value = XGetDefault(display_, "Xft", "dpi");
  const double dpi = value ? std::atof(value) : 0.0;
  const int32_t rounded = dpi > 0.0 ? static_cast<int32_t>(std::lround(dpi)) : 96;
  return {rounded, rounded};
}

}  // namespace webrtc

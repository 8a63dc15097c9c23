/*
 * Follows the cursor's image and position through XFixes and, where available, XInput raw motion.
 * AskCursor handles waiting events and sends at most one request; TakeCursor reads the reply
 * later, so a screen request can travel in between. The event handlers set shape_changed_ and
 * moved_, which decide what is asked. While motion is followed, a resting cursor costs no request
 * until the recheck interval has passed. If no reply comes, the last image and position stay.
 */
#include "rtcscreencapture/include/mouse_cursor_monitor_x11.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xfixes.h>

#include <algorithm>

namespace webrtc {

std::unique_ptr<MouseCursorMonitorX11> MouseCursorMonitorX11::Create(
    const DesktopCaptureOptions& options) {
  if (!options.x_display()) return nullptr;
  Display* display = options.x_display()->display();
  int event_base = 0;
  int error_base = 0;
  int major = 2;
  int minor = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base) ||
      !XFixesQueryVersion(display, &major, &minor)) {
    return nullptr;
  }
  return std::unique_ptr<MouseCursorMonitorX11>(new MouseCursorMonitorX11(options, event_base));
}

MouseCursorMonitorX11::MouseCursorMonitorX11(const DesktopCaptureOptions& options,
                                             int xfixes_event_base)
    : options_(options),
      display_(options.x_display()->display()),
      root_(DefaultRootWindow(display_)) {
  // Selected now, so that what happens before the first capture is waiting for it.
  XFixesSelectCursorInput(display_, root_, XFixesDisplayCursorNotifyMask);
  cursor_events_ = options_.x_display()->Subscribe(
      xfixes_event_base + XFixesCursorNotify, [this](const XEvent&) { shape_changed_ = true; });
  follows_motion_ = FollowMotion();
}

bool MouseCursorMonitorX11::FollowMotion() {
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  // When this method returns false, AskCursor asks for the position at each capture instead of
  // waiting for motion.
  if (!XQueryExtension(display_, "XInputExtension", &opcode, &event_base, &error_base))
    return false;
  int major = 2;
  int minor = 1;
  // From version 2.1 on, raw events also arrive while another client holds a grab; with 2.0 motion
  // could go unnoticed.
  if (XIQueryVersion(display_, &major, &minor) != Success || major < 2 ||
      (major == 2 && minor < 1)) {
    return false;
  }
  unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
  XISelectEvents(display_, root_, &mask, 1);
  motion_events_ = options_.x_display()->Subscribe(GenericEvent, [this, opcode](const XEvent& e) {
    // Extensions share GenericEvent, so the opcode has to match before evtype means anything.
    if (e.xcookie.extension == opcode && e.xcookie.evtype == XI_RawMotion) moved_ = true;
  });
  return true;
}

void MouseCursorMonitorX11::AskCursor() {
  options_.x_display()->ProcessPendingEvents();
  const auto now = std::chrono::steady_clock::now();
  // Asks for the image now and then without a notice, which also renews the position.
  if (now - last_image_ask_ >= kRecheckInterval) shape_changed_ = true;
  const bool ask_image = shape_changed_;
  const bool ask_position = moved_ || !follows_motion_;
  // Cleared before the request goes out: an event handled later sets the flag again for the next
  // capture.
  shape_changed_ = false;
  moved_ = false;
  xcb_connection_t* connection = XGetXCBConnection(display_);
  if (ask_image) {
    // The image comes with the position.
    last_image_ask_ = now;
    asked_image_ = XcbPendingReply(connection, xcb_xfixes_get_cursor_image(connection).sequence);
  } else if (ask_position) {
    asked_position_ = XcbPendingReply(connection, xcb_query_pointer(connection, root_).sequence);
  }
}

bool MouseCursorMonitorX11::TakeCursor() {
  // An image reply carries the position too, so it is taken first.
  if (asked_image_) return TakeImage();
  if (asked_position_) return TakePosition();
  return false;
}

bool MouseCursorMonitorX11::TakePosition() {
  XcbReply<xcb_query_pointer_reply_t> pointer = asked_position_.Take(&xcb_query_pointer_reply);
  if (!pointer) return false;
  position_ = {pointer->root_x, pointer->root_y};
  return true;
}

bool MouseCursorMonitorX11::TakeImage() {
  XcbReply<xcb_xfixes_get_cursor_image_reply_t> image =
      asked_image_.Take(&xcb_xfixes_get_cursor_image_reply);
  if (!image) return false;
  position_ = {image->x, image->y};
  // The same serial means the same shape, and the copy is kept. Without a cursor yet, the image is
  // loaded whatever the serial.
  if (cursor_ && image->cursor_serial == shape_serial_) return true;

  const int width = image->width;
  const int height = image->height;
  // Premultiplied ARGB, one 32-bit word a pixel.
  const uint32_t* source = xcb_xfixes_get_cursor_image_cursor_image(image.get());
  // A reply with fewer words than width * height would make the copy read past its end.
  if (xcb_xfixes_get_cursor_image_cursor_image_length(image.get()) < width * height) return false;
  auto frame = std::make_unique<BasicDesktopFrame>(DesktopSize{width, height});
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(frame->GetFrameDataAtPos({0, y}));
    // The source rows are packed: in a cursor 24 wide, row 2 starts at word 48.
    std::copy_n(source + static_cast<size_t>(y) * width, width, row);
  }
  // Replaced once the new pixels are complete, so the early returns above keep the old cursor.
  cursor_ = std::make_unique<MouseCursor>();
  cursor_->image = std::move(frame);
  cursor_->hotspot = {image->xhot, image->yhot};
  // Stored with the image; the composer compares it to notice a new shape at an unchanged place.
  shape_serial_ = image->cursor_serial;
  return true;
}

}  // namespace webrtc

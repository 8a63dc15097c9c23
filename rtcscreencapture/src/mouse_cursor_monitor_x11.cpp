#include "rtcscreencapture/include/mouse_cursor_monitor_x11.h"

#include <X11/Xlib-xcb.h>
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
  return std::unique_ptr<MouseCursorMonitorX11>(new MouseCursorMonitorX11(options));
}

MouseCursorMonitorX11::MouseCursorMonitorX11(const DesktopCaptureOptions& options)
    : options_(options), display_(options.x_display()->display()) {}

void MouseCursorMonitorX11::AskCursor() {
  xcb_connection_t* connection = XGetXCBConnection(display_);
  asked_ = XcbPendingReply(connection, xcb_xfixes_get_cursor_image(connection).sequence);
}

bool MouseCursorMonitorX11::TakeCursor() {
  XcbReply<xcb_xfixes_get_cursor_image_reply_t> image =
      asked_.Take(&xcb_xfixes_get_cursor_image_reply);
  if (!image) return false;
  position_ = {image->x, image->y};
  if (cursor_ && image->cursor_serial == shape_serial_) return true;

  const int width = image->width;
  const int height = image->height;
  // Premultiplied ARGB, one 32-bit word a pixel.
  const uint32_t* source = xcb_xfixes_get_cursor_image_cursor_image(image.get());
  if (xcb_xfixes_get_cursor_image_cursor_image_length(image.get()) < width * height) return false;
  auto frame = std::make_unique<BasicDesktopFrame>(DesktopSize{width, height});
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(frame->GetFrameDataAtPos({0, y}));
    std::copy_n(source + static_cast<size_t>(y) * width, width, row);
  }
  cursor_ = std::make_unique<MouseCursor>();
  cursor_->image = std::move(frame);
  cursor_->hotspot = {image->xhot, image->yhot};
  shape_serial_ = image->cursor_serial;
  return true;
}

}  // namespace webrtc

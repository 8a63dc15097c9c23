#include "rtcscreencapture/include/mouse_cursor_monitor_x11.h"

#include <X11/extensions/Xfixes.h>

namespace webrtc {
namespace {

struct CursorImageDeleter {
  void operator()(XFixesCursorImage* image) const { XFree(image); }
};

}  // namespace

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

bool MouseCursorMonitorX11::Capture() {
  std::unique_ptr<XFixesCursorImage, CursorImageDeleter> image(XFixesGetCursorImage(display_));
  if (!image) return false;
  position_ = {image->x, image->y};
  if (cursor_ && image->cursor_serial == shape_serial_) return true;

  auto frame = std::make_unique<BasicDesktopFrame>(DesktopSize{image->width, image->height});
  // Each pixel is an unsigned long (64 bits here) holding premultiplied ARGB in its low 32.
  const unsigned long* source = image->pixels;
  for (int y = 0; y < image->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(frame->GetFrameDataAtPos({0, y}));
    for (int x = 0; x < image->width; ++x) row[x] = static_cast<uint32_t>(*source++);
  }
  cursor_ = std::make_unique<MouseCursor>();
  cursor_->image = std::move(frame);
  cursor_->hotspot = {image->xhot, image->yhot};
  shape_serial_ = image->cursor_serial;
  return true;
}

}  // namespace webrtc

/*
 * Answers geometry questions by asking GDK's default display afresh on each call; nothing is
 * cached, so a changed monitor layout shows up in the next answer. GDK's origin-and-size
 * rectangles are converted to edge form on the way out. Outputs are written only after the checks
 * have passed.
 */
#include "platform/shell/screen_geometry.h"

#include <gdk/gdk.h>

#include <algorithm>

namespace {

// The right and bottom edges lie one past the last pixel: x 1920 with width 1280 gives left 1920
// and right 3200.
RECT ToRect(const GdkRectangle& area) {
  return RECT{area.x, area.y, area.x + area.width, area.y + area.height};
}

}  // namespace

bool ReadVirtualScreenRect(RECT* rect) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  const int count = gdk_display_get_n_monitors(display);
  if (count <= 0) return false;
  RECT bounds{};
  for (int i = 0; i < count; ++i) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    const RECT monitor = ToRect(area);
    // The first monitor seeds the bounds; merging it into the zero rectangle would pull the point
    // 0,0 in even where no monitor covers it.
    if (i == 0) {
      bounds = monitor;
      continue;
    }
    bounds.left = std::min(bounds.left, monitor.left);
    bounds.top = std::min(bounds.top, monitor.top);
    bounds.right = std::max(bounds.right, monitor.right);
    bounds.bottom = std::max(bounds.bottom, monitor.bottom);
  }
  *rect = bounds;
  return true;
}

namespace {

// One of the areas of the monitor that holds the point, or of the nearest one.
bool ReadMonitorArea(int x, int y, void (*area_of)(GdkMonitor*, GdkRectangle*), RECT* rect) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
  if (!monitor) return false;
  GdkRectangle area{};
  // The caller's function picks the full geometry or the work area; finding the monitor is the
  // same for both.
  area_of(monitor, &area);
  *rect = ToRect(area);
  return true;
}

}  // namespace

bool ReadMonitorWorkArea(int x, int y, RECT* rect) {
  return ReadMonitorArea(x, y, &gdk_monitor_get_workarea, rect);
}

bool ReadMonitorRect(int x, int y, RECT* rect) {
  return ReadMonitorArea(x, y, &gdk_monitor_get_geometry, rect);
}

bool ReadPointerPosition(POINT* point) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  *point = POINT{x, y};
  return true;
}

/*
 * Asks the X server for a window's bounding rectangles and tests points against them.
 */
#include "tests/support/window_shape.h"

#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "platform/win/host_widget.h"

std::vector<RECT> WindowBoundingShape(HWND hwnd) {
  std::vector<RECT> shape;
  GtkWidget* widget = HostWidgetOf(hwnd);
  GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  // The SHAPE call needs an X window id, so an unrealised window or another GDK backend gives an
  // empty list.
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return shape;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  int count = 0, ordering = 0;
  XRectangle* rects =
      XShapeGetRectangles(display, GDK_WINDOW_XID(window), ShapeBounding, &count, &ordering);
  for (int i = 0; i < count; ++i) {
    // X gives position and size, RECT wants edges: x 5 with width 10 becomes left 5, right 15.
    shape.push_back(
        RECT{rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height});
  }
  if (rects != nullptr) XFree(rects);
  return shape;
}

bool BoundingShapeHolds(HWND hwnd, int x, int y) {
  for (const RECT& r : WindowBoundingShape(hwnd)) {
    // Right and bottom are exclusive, so that rectangle holds x from 5 to 14.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

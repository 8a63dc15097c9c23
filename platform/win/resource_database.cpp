/*
 * Returns the X11 display's resource text, which Xlib owns, or null when there is no toolkit,
 * display or X11.
 */
#include <gdk/gdkx.h>

#include "platform/win/host_window_record.h"
#include "platform/win/monitors.h"

const char* GetHostResourceDatabase() {
  if (!EnsureToolkit()) return nullptr;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return XResourceManagerString(GDK_DISPLAY_XDISPLAY(display));
}
